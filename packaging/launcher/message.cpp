// tamarel-message TEXT: shows the launcher's TEXT in a message box, for a user who started Tamarel
// from the desktop's menu and has no terminal to read it in. Its status is always 1, the launcher's.
#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QString>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral(TAMAREL_APP_ID));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral(TAMAREL_APP_ID)));
    const QStringList arguments = QApplication::arguments();
    const QString text = arguments.size() > 1 ? arguments[1] : QStringLiteral("Tamarel could not start.");
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Tamarel"), text, QMessageBox::Ok);
    box.exec();
    return 1;
}
