// A label whose caption is blanks only skips the text drawing (and with it the loading of its font):
// what it paints must still be what a plain QLabel paints, blank or not.
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <functional>

#include "ui/Controls.h"

namespace {

// The pixels of a label of either class, set up the same way, on an opaque background.
template <class L>
QImage rendered(const std::function<void(QLabel&)>& setUp) {
    // L is either ui::Label or QLabel, so the same setUp runs on both classes and their two images
    // can be compared pixel for pixel.
    L label;
    label.resize(130, 36);
    // An opaque, filled background gives every pixel of the grab a defined colour, so two grabs
    // are equal only if both widgets painted the same.
    label.setAutoFillBackground(true);
    setUp(label);
    return label.grab().toImage();
}

// Each case is checked three ways: the ui::drawsOnlyItsFrame predicate against skipsText, a
// non-null grab of ui::Label, and equality of that grab with a plain QLabel given the same setUp.
TEST(BlankLabel, PaintsWhatAPlainLabelPaintsAndSkipsTheTextOnlyWhenItDrawsNothing) {
    struct Case {
        const char* name;
        std::function<void(QLabel&)> setUp;
        bool skipsText;
    };
    // A large bold font makes any difference from a skipped font load or skipped text drawing
    // cover many pixels, so it would show in the image comparison.
    const auto bigBold = [](QLabel& l, const QString& text) {
        QFont f(QStringLiteral("Courier New"), 21);
        f.setBold(true);
        l.setFont(f);
        l.setText(text);
    };
    const Case cases[] = {
        {"one blank, big bold font", [&](QLabel& l) { bigBold(l, QStringLiteral(" ")); }, true},
        {"no text", [](QLabel& l) { l.setText(QString()); }, true},
        {"blanks in a sunken frame",
         [](QLabel& l) {
             // The frame must still be painted when the blanks are skipped, so the sunken panel
             // keeps this case from passing on an empty widget.
             l.setFrameStyle(QFrame::Panel | QFrame::Sunken);
             l.setText(QStringLiteral("    "));
         },
         true},
        {"digits, big bold font", [&](QLabel& l) { bigBold(l, QStringLiteral("-45.2")); }, false},
        {"blank, underlined: the line shows",
         [](QLabel& l) {
             QFont f = l.font();
             f.setUnderline(true);
             l.setFont(f);
             l.setText(QStringLiteral("   "));
         },
         false},
        {"blank rich text", [](QLabel& l) { l.setText(QStringLiteral("<b> </b>")); l.setTextFormat(Qt::RichText); }, false},
        {"a tab is no blank", [](QLabel& l) { l.setText(QStringLiteral("\t")); }, false},
        {"blank but selectable",
         [](QLabel& l) {
             l.setTextInteractionFlags(Qt::TextSelectableByMouse);
             l.setText(QStringLiteral(" "));
         },
         false},
        {"a picture and no text",
         [](QLabel& l) {
             QPixmap p(8, 8);
             p.fill(Qt::red);
             l.setPixmap(p);
         },
         false},
    };
    for (const Case& c : cases) {
        // A separate probe label is set up only for the predicate, so querying it cannot affect
        // the label that is grabbed.
        ui::Label probe;
        c.setUp(probe);
        EXPECT_EQ(ui::drawsOnlyItsFrame(probe), c.skipsText) << c.name;
        const QImage ours = rendered<ui::Label>(c.setUp);
        ASSERT_FALSE(ours.isNull()) << c.name;
        EXPECT_EQ(ours, rendered<QLabel>(c.setUp)) << c.name;
    }
}

// A label that starts blank and is later given text must draw it: skipping the text once does not
// stick to the label.
TEST(BlankLabel, ATextSetLaterIsDrawn) {
    ui::Label label;
    label.resize(130, 36);
    label.setAutoFillBackground(true);
    label.setText(QStringLiteral(" "));
    const QImage blank = label.grab().toImage();
    label.setText(QStringLiteral("-45.2"));
    const QImage shown = label.grab().toImage();
    EXPECT_NE(blank, shown);
    // The reference is a plain QLabel with the same size, fill and text, so the second grab must
    // match it exactly.
    QLabel plain;
    plain.resize(130, 36);
    plain.setAutoFillBackground(true);
    plain.setText(QStringLiteral("-45.2"));
    EXPECT_EQ(shown, plain.grab().toImage());
}

}  // namespace
