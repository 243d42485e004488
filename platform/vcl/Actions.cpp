/*
 * Binds actions to Qt. Execute first fires OnUpdate and then fires OnExecute only while the action
 * is enabled. A QAction on the owner's window carries the shortcut. Context-menu entries live on a
 * MenuExtras child of the target widget, which builds the menu each time it is asked for one: the
 * widget's standard menu, a separator, then one item per live action.
 */
#include "vcl/Actions.h"

#include "vcl/ComboBox.h"
#include "vcl/Memo.h"
#include "vcl/QtText.h"

#include <Qsci/qsciscintilla.h>

#include <QAbstractScrollArea>
#include <QAction>
#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

#include <functional>
#include <utility>
#include <vector>

namespace vcl {

namespace {

// The entries that actions add to one widget's context menu, kept on that widget.
class MenuExtras : public QObject {
public:
    MenuExtras(QWidget* target, std::function<QMenu*()> standard)
        : QObject(target), target_(target), standard_(std::move(standard)) {
        // The name lets AddToContextMenu find this object again, so each widget keeps one set of
        // entries however many actions join it.
        setObjectName(Name);
        target->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(target, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { show(at); });
    }
    static constexpr const char* Name = "vcl context menu entries";
    void Add(TAction* action, QObject* anchor) { entries_.emplace_back(action, anchor); }

private:
    void show(const QPoint& at) {
        // Each request builds a fresh menu, and WA_DeleteOnClose frees it once it closes.
        QMenu* menu = standard_ ? standard_() : new QMenu(target_);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        bool first = true;
        for (const auto& [action, anchor] : entries_) {
            // The QPointer is null once the action's destructor has deleted its anchor, so the
            // entries of actions that are gone are skipped.
            if (!anchor) continue;
            if (first && !menu->isEmpty()) menu->addSeparator();
            first = false;
            // Firing OnUpdate first lets the handler set the caption and the enabled state that
            // the item is about to copy.
            FireEvent(action->OnUpdate, action);
            QAction* item = menu->addAction(ToQString(action->Caption()));
            item->setShortcut(QKeySequence(ToQString(action->ShortCut())));
            item->setShortcutVisibleInContextMenu(true);
            item->setEnabled(action->Enabled());
            // Run once the menu has gone, not from inside its handling of the click.
            TAction* run = action;
            // The anchor is the context, so if the action goes while the menu is open, this
            // connection goes too.
            connect(item, &QAction::triggered, anchor,
                    [run, anchor = anchor] { QTimer::singleShot(0, anchor, [run] { run->Execute(); }); });
        }
        // A scroll area tells the place in its viewport.
        QWidget* origin = target_;
        if (auto* area = qobject_cast<QAbstractScrollArea*>(target_)) origin = area->viewport();
        menu->popup(origin->mapToGlobal(at));
    }

    QWidget* target_;
    std::function<QMenu*()> standard_;
    std::vector<std::pair<TAction*, QPointer<QObject>>> entries_;
};

}  // namespace

TAction::TAction(TComponent* owner) : TComponent(owner) {
    if (!WidgetsAvailable()) return;
    // The anchor is made even when there is no window, so context menus still work without a
    // shortcut. The destructor deletes it, which drops every connection made with it.
    anchor_ = new QObject;
    auto* control = dynamic_cast<TControl*>(owner);
    QWidget* window = control && control->Widget() ? control->Widget()->window() : nullptr;
    if (window == nullptr) return;
    key_ = new QAction(window);
    key_->setShortcutContext(Qt::WindowShortcut);
    window->addAction(key_);
    QObject::connect(key_, &QAction::triggered, anchor_, [this] { Execute(); });
}

TAction::~TAction() {
    delete key_.data();
    delete anchor_.data();
}

void TAction::SetShortCut(const std::string& keys) {
    shortcut_ = keys;
    if (key_) key_->setShortcut(QKeySequence(ToQString(keys)));
}

bool TAction::Execute() {
    FireEvent(OnUpdate, this);
    // False tells the caller that OnUpdate left the action disabled and nothing ran.
    if (!enabled_) return false;
    FireEvent(OnExecute, this);
    return true;
}

void TAction::AddToContextMenu(TControl& control) {
    if (!anchor_ || control.Widget() == nullptr) return;
    QWidget* target = control.Widget();
    std::function<QMenu*()> standard;
    if (auto* memo = dynamic_cast<TMemo*>(&control)) {
        QsciScintilla* editor = memo->Editor();
        target = editor;
        standard = [editor] { return editor->createStandardContextMenu(); };
    } else if (auto* combo = dynamic_cast<TComboBox*>(&control)) {
        // The field hands its context menu to the box.
        QComboBox* box = combo->Combo();
        target = box;
        standard = [box] { return box->lineEdit()->createStandardContextMenu(); };
    }
    // The widget's first action creates the extras with that widget's standard menu; any later
    // action reuses them.
    auto* extras = static_cast<MenuExtras*>(target->findChild<QObject*>(MenuExtras::Name, Qt::FindDirectChildrenOnly));
    if (extras == nullptr) extras = new MenuExtras(target, std::move(standard));
    extras->Add(this, anchor_);
}

}  // namespace vcl
