// Small helpers shared by the form layouts (construction only).
#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>

#include "ui/Controls.h"

namespace ui {

// A caption that belongs to the layout only (no name, no behaviour), e.g. "Band" before a spin edit.
QLabel* note(QWidget* parent, const QString& text, int x, int y, int w, int h = 18);

// Design states, chainable on the new control.
template <class T>
T* hidden(T* w) {
    w->setVisible(false);
    return w;
}
template <class T>
T* disabled(T* w) {
    w->setEnabled(false);
    return w;
}
template <class T>
T* checked(T* w, bool on = true) {
    w->setChecked(on);
    return w;
}

void setTextColor(QWidget* w, const QColor& c);
void setFontOf(QWidget* w, const QString& family, int pointSize, bool bold = false);
Shape* makeShape(QWidget* parent, const char* name, int x, int y, int w, int h, Shape::Kind kind,
                 const QColor& brush, const QColor& pen = Qt::black, const QString& hint = {});
// Editable combo box showing `text` over its items (a drop-down whose text can be typed).
ComboBox* makeEditCombo(QWidget* parent, const char* name, int x, int y, int w, int h,
                        const QStringList& items, const QString& text, const QString& hint = {});
// Radio group with its items in `columns` columns and the design selection.
RadioGroup* makeRadioGroup(QWidget* parent, const char* name, int x, int y, int w, int h,
                           const QString& caption, const QStringList& items, int index, int columns,
                           const QString& hint = {});
// Named colours of the window designs: light green-grey panels, light blue panels, button grey.
inline QColor rgb(int r, int g, int b) { return QColor(r, g, b); }
inline const QColor kMoneyGreen{192, 220, 192};
inline const QColor kSkyBlue{166, 202, 240};
inline const QColor kButtonFace{240, 240, 240};

}  // namespace ui
