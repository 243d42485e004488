/*
 * Tests TForm's caption, sizing, visibility and creation guard, and the global Screen's cursor and
 * size. Each is checked against the QWidget or QGuiApplication state behind it.
 */
#include "vcl/Forms.h"
#include "vcl/Application.h"
#include "vcl/Dialogs.h"

#include <gtest/gtest.h>
#include <QGuiApplication>

#include <stdexcept>

namespace {

using namespace vcl;

TEST(Form, CaptionKeepsEveryByte) {
    TForm form(nullptr);
    const std::string caption = "wyx hack of morla1.*       caf\xE9";
    form.SetCaption(caption);
    EXPECT_EQ(form.Caption(), caption);
    // The window title must equal the caption read byte by byte as Latin-1, so the lone high byte
    // after caf shows as one character and is not dropped.
    EXPECT_EQ(form.Widget()->windowTitle(), QString::fromLatin1(caption.c_str()));
}

TEST(Form, ClientSizeSetsTheFrameAroundIt) {
    TForm form(nullptr);
    form.SetBounds(10, 20, 300, 200);
    form.SetClientWidth(400);
    form.SetClientHeight(250);
    EXPECT_EQ(form.ClientWidth(), 400);
    EXPECT_EQ(form.ClientHeight(), 250);
    // Client sizes are the widget's own size. The frame adds 8 to the width and 27 to the height,
    // so a client of 400 by 250 makes a form of 408 by 277, and Left stays at 10.
    EXPECT_EQ(form.Width() - form.ClientWidth(), 8);
    EXPECT_EQ(form.Height() - form.ClientHeight(), 27);
    EXPECT_EQ(form.Left(), 10);
    EXPECT_EQ(form.Widget()->size(), QSize(400, 250));
}

TEST(Form, StartsHiddenShowsAndClosesFiringOnClose) {
    TForm form(nullptr);
    EXPECT_FALSE(form.Visible());
    EXPECT_FALSE(form.Widget()->isVisible());
    form.Show();
    EXPECT_TRUE(form.Visible());
    EXPECT_TRUE(form.Widget()->isVisible());
    int closes = 0;
    form.OnClose = [&](rtl::TObject* sender) {
        EXPECT_EQ(sender, &form);
        ++closes;
    };
    form.Close();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(form.Visible());
    EXPECT_FALSE(form.Widget()->isVisible());
}

TEST(Form, OnCreateRunsInsideTheGuard) {
    ScriptedPresenter presenter;
    PresenterScope scope(presenter);
    TForm form(nullptr);
    form.OnCreate = [](rtl::TObject*) { throw std::runtime_error("no examples here"); };
    // PresenterScope routes dialogs to the scripted presenter so the test can read them back.
    // DoCreate catches the exception thrown by OnCreate and turns it into one Exception dialog
    // that carries the message.
    form.DoCreate();
    ASSERT_EQ(presenter.Dialogs().size(), 1u);
    EXPECT_EQ(presenter.Last().kind, DialogKind::Exception);
    EXPECT_EQ(presenter.Last().text, "no examples here");
}

TEST(Screen, CursorOverridesTheApplicationsCursorUntilDefault) {
    // The test starts with no override cursor. Any cursor other than crDefault replaces the
    // application's override, and one crDefault removes it.
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    Screen.SetCursor(crHourGlass);
    EXPECT_EQ(Screen.Cursor(), crHourGlass);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    Screen.SetCursor(crHourGlass);  // set twice, one default still ends it
    Screen.SetCursor(crIBeam);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::IBeamCursor);
    Screen.SetCursor(crDefault);
    EXPECT_EQ(Screen.Cursor(), crDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(Screen, SizeIsThePrimaryScreens) {
    EXPECT_GT(Screen.Width(), 0);
    EXPECT_GT(Screen.Height(), 0);
}

}  // namespace
