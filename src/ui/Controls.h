// Thin widgets standing for the control kinds of the windows, so that handlers and automation see
// uniform signals, plus make<T>(), the one-line constructor every form layout uses.
//
// Kinds: Edit, SpinEdit, Button, CheckBox, RadioButton, Label, Shape, RadioGroup, ImageView,
// TrackBar, ListBox, Memo, ComboBox, ProgressBar, Panel, GroupBox, WebBrowser, SpeedButton,
// TreeView, PopupMenu (items are QActions whose objectName is the item name).
#pragma once

#include <QCheckBox>
#include <functional>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStringList>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>
#include <climits>

namespace ui {

// One-line edit. keyPress is emitted before the edit handles the key (a handler may still read the
// old text), keyUp after the key is released (the text already changed), with the modifiers of the
// release (Qt::KeypadModifier tells the number pad's digits from the top row's).
class Edit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
Q_SIGNALS:
    void keyPress(int key, QString text);
    void keyUp(int key, Qt::KeyboardModifiers modifiers);
protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
};

// Spin edit. Default range is the whole int32 range (a design range of 0..0 means "no limit").
class SpinEdit : public QSpinBox {
    Q_OBJECT
public:
    explicit SpinEdit(QWidget* parent = nullptr);
};

using Button = QPushButton;
using CheckBox = QCheckBox;
using RadioButton = QRadioButton;
using ComboBox = QComboBox;
using ListBox = QListWidget;
using Memo = QPlainTextEdit;
using ProgressBar = QProgressBar;
using GroupBox = QGroupBox;
using WebBrowser = QTextBrowser;
using SpeedButton = QToolButton;
using TreeView = QTreeWidget;
using PopupMenu = QMenu;

// Static text that reports single and double clicks (several labels act as buttons).
class Label : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
Q_SIGNALS:
    void clicked();
    void doubleClicked();
protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    // A caption of blanks only draws nothing but the frame: its font is not even loaded for it (the
    // main window's level readout, 21 pt bold, is blank at every start).
    void paintEvent(QPaintEvent* e) override;
};

// Whether the label's text draws no pixel: blanks only (or none) as plain text, no picture, no line
// drawn with the text (underline, strike-out, overline) and no text selection that could show a cursor.
bool drawsOnlyItsFrame(const QLabel& label);

// A plain frame with an optional caption drawn in its centre (a panel).
class Panel : public QFrame {
    Q_OBJECT
public:
    explicit Panel(QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return text_; }
protected:
    void paintEvent(QPaintEvent* e) override;
private:
    QString text_;
};

// Filled geometric figure; its bounds are the widget's rectangle. Used as lamps and meter bars.
class Shape : public QWidget {
    Q_OBJECT
public:
    enum Kind { Rectangle, RoundRect, Circle, Ellipse };
    explicit Shape(QWidget* parent = nullptr);
    void setKind(Kind k);
    Kind kind() const { return kind_; }
    void setBrushColor(const QColor& c);
    QColor brushColor() const { return brush_; }
    void setBrushStyle(Qt::BrushStyle s);
    Qt::BrushStyle brushStyle() const { return brushStyle_; }
    void setPenColor(const QColor& c);
    QColor penColor() const { return pen_; }
    void setPenWidth(int w);
    int penWidth() const { return penWidth_; }
Q_SIGNALS:
    void clicked();
protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
private:
    Kind kind_ = Rectangle;
    QColor brush_ = Qt::white, pen_ = Qt::black;
    Qt::BrushStyle brushStyle_ = Qt::SolidPattern;
    int penWidth_ = 1;
};

// Group of radio buttons, one per item, stacked in a column (or in `columns` columns).
// setItemIndex() from code selects silently: it emits nothing; code that wants the group's handler
// calls it itself. clicked() is emitted whenever the user clicks an item (also the chosen one).
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit RadioGroup(QWidget* parent = nullptr);
    void setItems(const QStringList& items, int columns = 1);
    QStringList items() const;
    QRadioButton* button(int i) const { return buttons_.value(i); }
    int itemIndex() const;  // -1 when nothing is selected
    void setItemIndex(int i);
Q_SIGNALS:
    void clicked();
protected:
    void resizeEvent(QResizeEvent* e) override;
private:
    void placeButtons();
    QList<QRadioButton*> buttons_;
    int columns_ = 1;
};

// Picture the measurement code paints into: canvas() is a QImage (RGB32) that takes the widget's
// size at the first layout (or setCanvasSize), filled white; after painting, call update(). It is
// drawn 1:1 from the widget's top-left corner and clipped, like a picture larger than its frame;
// with setStretch(true) it is scaled to the widget instead. Mouse positions are in canvas pixels.
// The picture's memory is taken at its first use (drawing into it, or showing it): a window that is
// never opened costs none (the spectrum window's two pictures alone are 16 MB).
class ImageView : public QWidget {
    Q_OBJECT
public:
    explicit ImageView(QWidget* parent = nullptr);
    QImage& canvas() {
        if (!pendingSize_.isEmpty()) makeCanvas();
        return canvas_;
    }
    const QImage& canvas() const {
        if (!pendingSize_.isEmpty()) makeCanvas();
        return canvas_;
    }
    void setCanvasSize(int w, int h);  // new white picture of that size
    void setStretch(bool on);
    bool stretch() const { return stretch_; }
    // Drawn over the picture at every paint (canvas coordinates), without changing the picture.
    void setOverlay(std::function<void(QPainter&)> paint) { overlay_ = std::move(paint); }
    // The keyboard modifiers held at the last mouse button press.
    Qt::KeyboardModifiers pressModifiers() const { return pressModifiers_; }
Q_SIGNALS:
    void mouseMoved(int x, int y);
    void clicked(int x, int y);
    void doubleClicked(int x, int y);
    void rightClicked(int x, int y);
    void mousePressed(int x, int y, Qt::MouseButton button);
    void mouseReleased(int x, int y, Qt::MouseButton button);
    void wheeled(int x, int y, int angleDelta);  // eighths of a degree, positive away from the user
protected:
    void wheelEvent(QWheelEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
private:
    QPoint toCanvas(const QPointF& p) const;
    void makeCanvas() const;
    mutable QImage canvas_;
    mutable QSize pendingSize_;  // the size of the white picture still to be made (empty: made)
    bool stretch_ = false;
    bool doubleClickPending_ = false;  // the left release that ends a double click is not a click
    std::function<void(QPainter&)> overlay_;
    Qt::KeyboardModifiers pressModifiers_;
};

// Slider with tick marks (a track bar), horizontal unless set otherwise.
class TrackBar : public QSlider {
    Q_OBJECT
public:
    explicit TrackBar(QWidget* parent = nullptr, Qt::Orientation o = Qt::Horizontal);
};

// Caption setters used by make(): the text goes where each kind shows it.
void setCaption(QLineEdit* w, const QString& t);
void setCaption(QLabel* w, const QString& t);
void setCaption(QAbstractButton* w, const QString& t);
void setCaption(QGroupBox* w, const QString& t);
void setCaption(Panel* w, const QString& t);
void setCaption(QPlainTextEdit* w, const QString& t);
void setCaption(QWidget* w, const QString& t);  // kinds without a caption: ignored unless empty

// Creates a control of kind T as a child of parent, named `name` (objectName), at absolute
// geometry (x, y, w, h), with its caption/text and tool tip.
template <class T>
T* make(QWidget* parent, const char* name, int x, int y, int w, int h, const QString& text = {},
        const QString& hint = {}) {
    auto* c = new T(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setGeometry(x, y, w, h);
    if (!text.isNull()) setCaption(c, text);
    if (!hint.isNull()) c->setToolTip(hint);
    return c;
}

// Spin edit with its design range and value.
SpinEdit* makeSpin(QWidget* parent, const char* name, int x, int y, int w, int h, int minValue,
                   int maxValue, int value, const QString& hint = {});
// Combo box with its items, the selected index (-1: none) and, when editable, the design text.
ComboBox* makeCombo(QWidget* parent, const char* name, int x, int y, int w, int h,
                    const QStringList& items, int index = 0, const QString& hint = {});
// Popup-menu item named `name`.
QAction* addMenuItem(QMenu* menu, const char* name, const QString& caption);

// Runs `onClick` after a left click on the widget itself, not on one of its children: a group box
// or panel takes clicks on its frame, title and empty area this way.
void onOwnClick(QWidget* w, std::function<void()> onClick);

}  // namespace ui
