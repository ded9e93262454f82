#include "ui/FormBase.h"

#include <QCloseEvent>

namespace ui {

void setWindowKind(QWidget* w, WindowKind kind, const QString& caption) {
    Qt::WindowFlags f = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    switch (kind) {
    case WindowKind::Main:
        f |= Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
             Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
        break;
    case WindowKind::Sizeable:
        f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        break;
    case WindowKind::StayOnTop:
        f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint;
        break;
    }
    w->setWindowFlags(f);
    w->setWindowTitle(caption);
}

AuxForm::AuxForm(SharedState& state, QWidget* parent) : QWidget(parent), state_(state) {}

void AuxForm::closeEvent(QCloseEvent* e) {
    Q_EMIT closing();
    storePlace();
    // Accepting only hides the window (it is not deleted on close). Ignoring the event would also
    // veto QApplication::quit(), which asks every window to close.
    e->accept();
}

void AuxForm::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    fitToClient();
    Q_EMIT resized();
}

}  // namespace ui
