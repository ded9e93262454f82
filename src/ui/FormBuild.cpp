/*
 * Construction helpers for the form layouts. Each one builds its control through make() or
 * makeCombo() and then applies the design state: kind and colours for a shape, editability and
 * free text for a combo box, items and selection for a radio group.
 */
#include "ui/FormBuild.h"

namespace ui {

QLabel* note(QWidget* parent, const QString& text, int x, int y, int w, int h) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(x, y, w, h);
    return l;
}

// All three text roles are set so that the colour shows on labels (WindowText), buttons
// (ButtonText) and edits (Text) alike.
void setTextColor(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::ButtonText, c);
    p.setColor(QPalette::Text, c);
    w->setPalette(p);
}

void setFontOf(QWidget* w, const QString& family, int pointSize, bool bold) {
    QFont f(family, pointSize);
    f.setBold(bold);
    w->setFont(f);
}

Shape* makeShape(QWidget* parent, const char* name, int x, int y, int w, int h, Shape::Kind kind,
                 const QColor& brush, const QColor& pen, const QString& hint) {
    auto* s = make<Shape>(parent, name, x, y, w, h, {}, hint);
    s->setKind(kind);
    s->setBrushColor(brush);
    s->setPenColor(pen);
    return s;
}

ComboBox* makeEditCombo(QWidget* parent, const char* name, int x, int y, int w, int h,
                        const QStringList& items, const QString& text, const QString& hint) {
    auto* c = makeCombo(parent, name, x, y, w, h, items, -1, hint);
    c->setEditable(true);
    // NoInsert keeps text the user types and confirms from being added as a new item.
    c->setInsertPolicy(QComboBox::NoInsert);
    // The text is set last, after the index is cleared, so that no item's text replaces it.
    c->setCurrentIndex(-1);
    c->setEditText(text);
    return c;
}

RadioGroup* makeRadioGroup(QWidget* parent, const char* name, int x, int y, int w, int h,
                           const QString& caption, const QStringList& items, int index, int columns,
                           const QString& hint) {
    auto* g = make<RadioGroup>(parent, name, x, y, w, h, caption, hint);
    g->setItems(items, columns);
    // This selects silently and emits no clicked(), so building the form runs none of the group's
    // handlers.
    g->setItemIndex(index);
    return g;
}

}  // namespace ui
