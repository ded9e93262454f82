// Main window: transport stream capture and relay, PSI/SI report, players, outside analysers and
// screenshots (group GroupBox8 " Content "), programme list Memo1 and channel tree TreeView1.
#include <QStyle>

#include "ui/FormBuild.h"
#include "ui/StylePictures.h"
#include "ui/TForm1.h"

using namespace ui;

namespace {
// Closing button of an outside tool: bold "X", hidden until the tool runs.
Button* closeButton(QWidget* parent, const char* name, int x, int y, const QString& hint, const QColor& colour) {
    // The button is a fixed 26 x 24.
    auto* b = hidden(make<Button>(parent, name, x, y, 26, 24, "X", hint));
    // font() is read and then set back, because changing the copy alone has no effect on the
    // button.
    QFont f = b->font();
    f.setBold(true);
    b->setFont(f);
    setTextColor(b, colour);
    return b;
}
}  // namespace

void TForm1::buildStream() {
    // The group uses the dish column's x 1082 and starts at y 230, just below that column's last
    // row, which ends at 201 + 22 = 223.
    GroupBox8 = make<GroupBox>(Page, "GroupBox8", 1082, 230, 330, 346, " Content ");
    QWidget* g = GroupBox8;

    // Capture and relay.
    Button55 = make<Button>(g, "Button55", 8, 20, 96, 24, "Set Filters");
    Button12 = make<Button>(g, "Button12", 108, 20, 100, 24, "Stop Stream", "Stop Streaming UDP");
    Label39 = make<Label>(g, "Label39", 214, 23, 108, 18, "TS.ts,  Mbt ");
    // Shape10 is a small 12 x 6 marker under the capture buttons and starts hidden.
    Shape10 = hidden(makeShape(g, "Shape10", 8, 46, 12, 6, Shape::Rectangle, kSkyBlue, kSkyBlue));
    Label36 = make<Label>(g, "Label36", 8, 54, 314, 18, " ");
    // Twenty-four spaces give the label a non-empty start text.
    Label38 = make<Label>(g, "Label38", 8, 74, 314, 18, QString(24, QLatin1Char(' ')));
    // VLC and MPC-BE are both started from UDP port 2103, per their hints.
    Button41 = make<Button>(g, "Button41", 8, 94, 100, 24, "Start  VLC", "Start VLC from UDP port 2103");
    Button44 = make<Button>(g, "Button44", 112, 94, 110, 24, "Start  MPC-BE", "Start MPC-BE  from UDP port 2103");
    Button42 = hidden(make<Button>(g, "Button42", 226, 94, 96, 24, "Screen Shot", "Screen Shot streaming VLC"));

    // PSI/SI report and programme preview.
    Button56 = make<Button>(g, "Button56", 8, 122, 84, 24, "Get  PSI", "Created table PSI of stream from TS file");
    Button59 = hidden(make<Button>(g, "Button59", 96, 122, 84, 24, "Get  SID",
                                   "Creating table of the programs and SID from PSI table"));
    // Button51 and ComboBox6 start disabled, and Button59 hidden.
    Button51 = disabled(make<Button>(g, "Button51", 184, 122, 138, 24, "TSReader Lite", "Start TSReader Lite from TS.ts"));
    ComboBox6 = disabled(makeEditCombo(g, "ComboBox6", 8, 150, 170, 22, {}, "", "Choose  Program for preview  "));
    // The programme number ranges from 1 to 99999; SpinEdit21 ranges from 10 to 600 and starts at
    // 60.
    SpinEdit2 = makeSpin(g, "SpinEdit2", 182, 150, 72, 22, 1, 99999, 1, "Nomber  Program from TS.ts file");
    SpinEdit21 = makeSpin(g, "SpinEdit21", 258, 150, 64, 22, 10, 600, 60, "Time of regstred / show program");
    Button57 = make<Button>(g, "Button57", 8, 176, 140, 24, QStringLiteral("Show Program №"),
                            QStringLiteral("Show Program № from TS.ts file"));
    Button43 = make<Button>(g, "Button43", 152, 176, 90, 24, "Stop  VLC", "Stop VLC & kill proces vlc.exe");
    Button53 = make<Button>(g, "Button53", 8, 204, 110, 24, "View Content", "View Content from Skalvion");
    Button54 = make<Button>(g, "Button54", 122, 204, 100, 24, "Close View", "Close View Content from Skalvion");
    CheckBox38 = make<CheckBox>(g, "CheckBox38", 8, 232, 160, 22, "Hide when loading");
    CheckBox47 = hidden(checked(make<CheckBox>(g, "CheckBox47", 172, 232, 150, 22, "Criate SID table")));
    CheckBox41 = hidden(checked(make<CheckBox>(g, "CheckBox41", 226, 204, 96, 22, "ApProcMes")));

    // Outside analysers with their closing buttons.
    Button52 = make<Button>(g, "Button52", 8, 260, 118, 24, "DVB Inspector", "Start Java & DVB Inspector");
    // Button50 and SpeedButton2 carry the same hint; Button50 starts hidden, while SpeedButton2 is
    // shown with an icon instead of text.
    Button50 = closeButton(g, "Button50", 130, 260, "Close program DVB Inspector", Qt::red);
    SpeedButton2 = make<SpeedButton>(g, "SpeedButton2", 158, 260, 24, 24, {}, "Close program DVB Inspector");
    // The icon is taken from the form's own style.
    SpeedButton2->setIcon(closeSignIcon(*style()));
    Button58 = make<Button>(g, "Button58", 186, 260, 106, 24, " TSReader", "Start TSReader from TS.ts or UDP port 2103");
    Button47 = closeButton(g, "Button47", 296, 260, "Close program TSReader", Qt::red);
    Button64 = make<Button>(g, "Button64", 8, 288, 118, 24, "TransEdit", "Start TransEdit Analyser");
    // The TransEdit and 4T2 close buttons use black text; the DVB Inspector and TSReader close
    // buttons use red.
    Button65 = closeButton(g, "Button65", 130, 288, "Close program TransEdit Analizer", Qt::black);
    Button46 = make<Button>(g, "Button46", 186, 288, 106, 24, "ABC 4T2", "Start 4T2 Content Analyser");
    Button39 = closeButton(g, "Button39", 296, 288, "Close program 4T2 Content Analizer", Qt::black);
    // "Not close" starts checked.
    CheckBox40 = checked(make<CheckBox>(g, "CheckBox40", 8, 316, 100, 22, "Not  close", "Not Close DVB Inspector or ABC 4T2"));
    Button7 = hidden(make<Button>(g, "Button7", 112, 316, 102, 24, "Screen Shot",
                                  "Screen Shot  DVB Inspectr or TSReader or ABC 4T2 or TransEdit"));
    Button61 = make<Button>(g, "Button61", 218, 316, 104, 24, "Screen Shot", "Screen Shot  Skalvion");

    // Programme list and channel tree of the PSI/SI report.
    Memo1 = make<Memo>(Page, "Memo1", 316, 282, 310, 140);
    TreeView1 = make<TreeView>(Page, "TreeView1", 316, 428, 310, 150);
    // The tree is shown without a header row.
    TreeView1->setHeaderHidden(true);
    // Parent of the temporary picture of a table screenshot.
    Panel6 = hidden(make<Panel>(Page, "Panel6", 634, 326, 440, 250));
}
