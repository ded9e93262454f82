/*
 * Qt widget subclasses and builders for the program's forms. The widgets turn raw mouse and key
 * events into simple signals (click, double click, key up, wheel) that form code connects to, and
 * ImageView maps each mouse position from widget to canvas pixels when its picture is stretched.
 * ImageView's canvas is built in two steps: a size request drops the image and records the size,
 * and makeCanvas later builds a white image of it. The setCaption overloads give every control one
 * way to set its visible text.
 */
#include "ui/Controls.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QPicture>
#include <QWheelEvent>
#include <algorithm>

namespace ui {

void Edit::keyPressEvent(QKeyEvent* e) {
    // The signal goes out before the line edit handles the key, so a handler sees the text as it
    // was before this key changed it.
    Q_EMIT keyPress(e->key(), e->text());
    QLineEdit::keyPressEvent(e);
}

void Edit::keyReleaseEvent(QKeyEvent* e) {
    QLineEdit::keyReleaseEvent(e);
    // Auto-repeated releases are skipped, so a held key gives one keyUp when it is let go.
    if (!e->isAutoRepeat()) Q_EMIT keyUp(e->key(), e->modifiers());
}

SpinEdit::SpinEdit(QWidget* parent) : QSpinBox(parent) {
    // The full int range accepts any value; makeSpin narrows it only when given a range.
    setRange(INT_MIN, INT_MAX);
}

void Label::mouseReleaseEvent(QMouseEvent* e) {
    QLabel::mouseReleaseEvent(e);
    // A press dragged off the label and released outside gives no click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) Q_EMIT clicked();
}

void Label::mouseDoubleClickEvent(QMouseEvent* e) {
    QLabel::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton) Q_EMIT doubleClicked();
}

bool drawsOnlyItsFrame(const QLabel& label) {
    const QFont& f = label.font();
    const Qt::TextInteractionFlags selectable =
        Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable;
    // Anything that paints beyond plain text, such as rich text, selection, an underline or other
    // line that would show even under spaces, or an image or movie, goes through the label's own
    // painting.
    if (label.textFormat() == Qt::RichText || (label.textInteractionFlags() & selectable) || f.underline() ||
        f.strikeOut() || f.overline() || !label.pixmap().isNull() || label.movie() || !label.picture().isNull())
        return false;
    const QString text = label.text();
    // An empty text counts too, since all_of is true on an empty range; such a label paints only
    // its frame.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c == QLatin1Char(' '); });
}

void Label::paintEvent(QPaintEvent* e) {
    if (drawsOnlyItsFrame(*this)) {
        QFrame::paintEvent(e);
        return;
    }
    QLabel::paintEvent(e);
}

Panel::Panel(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setAutoFillBackground(true);  // panels cover what lies beneath them
}

void Panel::setText(const QString& text) {
    text_ = text;
    update();
}

void Panel::paintEvent(QPaintEvent* e) {
    QFrame::paintEvent(e);
    // The frame is painted even when there is no text.
    if (text_.isEmpty()) return;
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(contentsRect(), Qt::AlignCenter, text_);
}

Shape::Shape(QWidget* parent) : QWidget(parent) {}

void Shape::setKind(Kind k) { kind_ = k; update(); }
void Shape::setBrushColor(const QColor& c) { brush_ = c; update(); }
void Shape::setBrushStyle(Qt::BrushStyle s) { brushStyle_ = s; update(); }
void Shape::setPenColor(const QColor& c) { pen_ = c; update(); }
void Shape::setPenWidth(int w) { penWidth_ = w; update(); }

void Shape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Rectangles are drawn without antialiasing so their edges stay on whole pixels.
    p.setRenderHint(QPainter::Antialiasing, kind_ != Rectangle);
    p.setPen(penWidth_ > 0 ? QPen(pen_, penWidth_) : QPen(Qt::NoPen));
    p.setBrush(QBrush(brush_, brushStyle_));
    // Keep the pen inside the bounds.
    const int inset = penWidth_ / 2;
    // Example: pen width 3 gives an inset of 1, so a 20×20 widget draws into a 17×17 rectangle at
    // (1,1); pen width 0 draws with no pen into the whole widget.
    QRect r = rect().adjusted(inset, inset, -inset - (penWidth_ > 0 ? 1 : 0), -inset - (penWidth_ > 0 ? 1 : 0));
    switch (kind_) {
    case Rectangle: p.drawRect(r); break;
    // The corner radius is a quarter of the shorter side: a 40×20 shape rounds by 5.
    case RoundRect: p.drawRoundedRect(r, qMin(r.width(), r.height()) / 4.0, qMin(r.width(), r.height()) / 4.0); break;
    case Circle: {
        const int d = qMin(r.width(), r.height());
        // The diameter is the shorter side, centred: in a 40×20 rectangle at the origin the circle
        // is 20 wide starting at x 10.
        p.drawEllipse(QRect(r.x() + (r.width() - d) / 2, r.y() + (r.height() - d) / 2, d, d));
        break;
    }
    case Ellipse: p.drawEllipse(r); break;
    }
}

void Shape::mouseReleaseEvent(QMouseEvent* e) {
    QWidget::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) Q_EMIT clicked();
}

RadioGroup::RadioGroup(QWidget* parent) : QGroupBox(parent) {}

void RadioGroup::setItems(const QStringList& items, int columns) {
    // Old buttons are deleted before new ones are made, so no earlier choice survives; columns
    // below 1 count as 1.
    qDeleteAll(buttons_);
    buttons_.clear();
    columns_ = qMax(1, columns);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        // Names take the group's object name at this moment: a group renamed later keeps the old
        // prefix on its buttons.
        b->setObjectName(objectName() + QStringLiteral("_item") + QString::number(i));
        // A user's click (also on the item already chosen); checking from code emits no click.
        connect(b, &QRadioButton::clicked, this, &RadioGroup::clicked);
        b->show();
        buttons_.append(b);
    }
    placeButtons();
}

QStringList RadioGroup::items() const {
    QStringList l;
    for (auto* b : buttons_) l << b->text();
    return l;
}

int RadioGroup::itemIndex() const {
    for (int i = 0; i < buttons_.size(); ++i)
        if (buttons_[i]->isChecked()) return i;
    // Returns -1 when no button is checked, including after setItemIndex with an index out of
    // range.
    return -1;
}

void RadioGroup::setItemIndex(int i) {
    if (i >= 0 && i < buttons_.size()) {
        buttons_[i]->setChecked(true);
    } else {
        // Auto-exclusive buttons cannot all be cleared directly.
        for (auto* b : buttons_) {
            b->setAutoExclusive(false);
            b->setChecked(false);
            b->setAutoExclusive(true);
        }
    }
}

void RadioGroup::resizeEvent(QResizeEvent* e) {
    QGroupBox::resizeEvent(e);
    placeButtons();
}

void RadioGroup::placeButtons() {
    if (buttons_.isEmpty()) return;
    // Rows share the height below the title evenly.
    const int top = title().isEmpty() ? 4 : fontMetrics().height() + 2;
    const int rows = (static_cast<int>(buttons_.size()) + columns_ - 1) / columns_;
    const int colW = (width() - 12) / columns_;
    const int rowH = qMax(1, (height() - top - 4) / rows);
    for (int i = 0; i < buttons_.size(); ++i) {
        // Buttons fill columns first: with 5 items in 2 columns, rows is 3, so items 0 to 2 go
        // down column 0 and items 3 and 4 down column 1.
        const int col = i / rows, row = i % rows;
        // Each button is at most a font height plus 6 tall, so rows taller than that leave gaps.
        buttons_[i]->setGeometry(8 + col * colW, top + row * rowH, colW - 4, qMin(rowH, fontMetrics().height() + 6));
    }
}

ImageView::ImageView(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    // A 1×1 white placeholder marks that no size has been given; resizeEvent replaces it with the
    // widget's first size.
    canvas_ = QImage(1, 1, QImage::Format_RGB32);
    canvas_.fill(Qt::white);
}

void ImageView::setCanvasSize(int w, int h) {
    canvas_ = QImage();
    // Only the size is recorded here and the image dropped; sizes below 1 are raised to 1.
    pendingSize_ = QSize(qMax(1, w), qMax(1, h));
    update();
}

void ImageView::makeCanvas() const {
    canvas_ = QImage(pendingSize_, QImage::Format_RGB32);
    canvas_.fill(Qt::white);
    // Clearing the pending size marks the canvas as built.
    pendingSize_ = QSize();
}

void ImageView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The first real size gives the picture its size; later resizes leave the picture to its owner.
    if (pendingSize_.isEmpty() && canvas_.width() <= 1 && canvas_.height() <= 1) setCanvasSize(width(), height());
}

void ImageView::setStretch(bool on) {
    stretch_ = on;
    update();
}

void ImageView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (stretch_) p.drawImage(rect(), canvas());
    else p.drawImage(0, 0, canvas());
    if (overlay_) {
        if (stretch_ && canvas().width() > 0 && canvas().height() > 0)
            p.scale(double(width()) / canvas().width(), double(height()) / canvas().height());
        overlay_(p);
    }
}

void ImageView::wheelEvent(QWheelEvent* e) {
    const QPoint c = toCanvas(e->position());
    Q_EMIT wheeled(c.x(), c.y(), e->angleDelta().y());
    // Accepted so the wheel does not go on to the parent widget.
    e->accept();
}

QPoint ImageView::toCanvas(const QPointF& pos) const {
    if (!stretch_ || width() <= 0 || height() <= 0) return pos.toPoint();
    // The inverse of the stretch: widget point (200,150) in a 400×300 view of a 200×100 canvas
    // maps to (100,50).
    return QPoint(int(pos.x() * canvas().width() / width()), int(pos.y() * canvas().height() / height()));
}

void ImageView::mouseMoveEvent(QMouseEvent* e) {
    const QPoint c = toCanvas(e->position());
    Q_EMIT mouseMoved(c.x(), c.y());
}

void ImageView::mousePressEvent(QMouseEvent* e) {
    // A press that comes before the double click event belongs to it; any other starts a click.
    if (e->button() == Qt::LeftButton) doubleClickPending_ = false;
    pressModifiers_ = e->modifiers();
    const QPoint c = toCanvas(e->position());
    Q_EMIT mousePressed(c.x(), c.y(), e->button());
}

void ImageView::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint c = toCanvas(e->position());
    Q_EMIT mouseReleased(c.x(), c.y(), e->button());
    // A double click is press, release (the click), press (the double click), release: that last
    // release ends the double click and is no second click.
    const bool endsDoubleClick = e->button() == Qt::LeftButton && doubleClickPending_;
    if (e->button() == Qt::LeftButton) doubleClickPending_ = false;
    // A release outside the view, or the one that closes a double click, emits no click;
    // mouseReleased has already gone out either way.
    if (!rect().contains(e->position().toPoint()) || endsDoubleClick) return;
    if (e->button() == Qt::LeftButton) Q_EMIT clicked(c.x(), c.y());
    else if (e->button() == Qt::RightButton) Q_EMIT rightClicked(c.x(), c.y());
}

void ImageView::mouseDoubleClickEvent(QMouseEvent* e) {
    const QPoint c = toCanvas(e->position());
    // Only the left button sets a pending double click.
    if (e->button() != Qt::LeftButton) return;
    doubleClickPending_ = true;
    Q_EMIT doubleClicked(c.x(), c.y());
}

TrackBar::TrackBar(QWidget* parent, Qt::Orientation o) : QSlider(o, parent) {
    // Ticks go below a horizontal bar and to the right of a vertical one.
    setTickPosition(o == Qt::Horizontal ? QSlider::TicksBelow : QSlider::TicksRight);
}

void setCaption(QLineEdit* w, const QString& t) { w->setText(t); }
void setCaption(QLabel* w, const QString& t) { w->setText(t); }
void setCaption(QAbstractButton* w, const QString& t) { w->setText(t); }
void setCaption(QGroupBox* w, const QString& t) { w->setTitle(t); }
void setCaption(Panel* w, const QString& t) { w->setText(t); }
void setCaption(QPlainTextEdit* w, const QString& t) { w->setPlainText(t); }
// Overload resolution picks the most specific type; any other widget takes this one and the text
// is ignored.
void setCaption(QWidget*, const QString&) {}

SpinEdit* makeSpin(QWidget* parent, const char* name, int x, int y, int w, int h, int minValue,
                   int maxValue, int value, const QString& hint) {
    auto* s = make<SpinEdit>(parent, name, x, y, w, h, {}, hint);
    // A range of 0 to 0 means no range was given, and the spin box keeps the full int range.
    if (minValue != 0 || maxValue != 0) s->setRange(minValue, maxValue);
    s->setValue(value);
    return s;
}

ComboBox* makeCombo(QWidget* parent, const char* name, int x, int y, int w, int h,
                    const QStringList& items, int index, const QString& hint) {
    auto* c = make<ComboBox>(parent, name, x, y, w, h, {}, hint);
    c->addItems(items);
    c->setCurrentIndex(index);
    return c;
}

QAction* addMenuItem(QMenu* menu, const char* name, const QString& caption) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

namespace {
class OwnClickFilter : public QObject {
public:
    // The filter is a child of the widget, so it is deleted along with it.
    OwnClickFilter(QWidget* w, std::function<void()> onClick) : QObject(w), onClick_(std::move(onClick)) {}
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonRelease) {
            const auto* m = static_cast<QMouseEvent*>(e);
            const auto* w = static_cast<QWidget*>(watched);
            const QPoint at = m->position().toPoint();
            // A click a child passed on (a label, a disabled control) is not the widget's own.
            if (m->button() == Qt::LeftButton && w->rect().contains(at) && !w->childAt(at)) onClick_();
        }
        // Returning false lets the widget handle the release as usual.
        return false;
    }
private:
    std::function<void()> onClick_;
};
}  // namespace

void onOwnClick(QWidget* w, std::function<void()> onClick) {
    // Each call adds another filter: two calls on one widget run both callbacks.
    w->installEventFilter(new OwnClickFilter(w, std::move(onClick)));
}

}  // namespace ui
