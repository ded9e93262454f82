// Main window handlers of the satellite transponder tables: the position file behind Edit1, "Open
// list", the table reader and the transponder list ComboBox4.
#include <QDir>
#include <QFileInfo>
#include <QSignalBlocker>
#include <utility>

#include "app/SharedState.h"
#include "config/IniFile.h"
#include "common/NumberText.h"
#include "config/StartupText.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "tables/TransponderTable.h"
#include "ui/TForm0.h"
#include "ui/TForm1.h"

namespace {

void setComboRows(QComboBox* combo, const QStringList& rows) {
    while (combo->count() < rows.size()) combo->addItem(QString());
    for (int i = 0; i < rows.size(); ++i) combo->setItemText(i, rows[i]);
}

// The position file of a code; the published tables are "<code>.INI", a hand-made one may be ".ini".
QString positionFilePath(const QString& programDir, const QString& code) {
    const QString upper = programDir + QStringLiteral("/Positions/") + code + QStringLiteral(".INI");
    const QString lower = programDir + QStringLiteral("/Positions/") + code + QStringLiteral(".ini");
    return !QFileInfo::exists(upper) && QFileInfo::exists(lower) ? lower : upper;
}

}  // namespace

void TForm1::connectTableHandlers() {
    if (tablesConnected_) return;
    tablesConnected_ = true;
    connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    connect(ComboBox4, &QComboBox::activated, this, [this](int row) { ComboBox4Click(row); });
}

void TForm1::Edit1Change() {
    SharedState& s = state();
    s.SatIniPath = positionFilePath(s.ProgramDir, Edit1->text());
    IniFile ini;
    ini.load(s.SatIniPath);
    const PositionFile p = readPositionFile(ini, Edit1->text(), QStringLiteral("Positions/") + QFileInfo(s.SatIniPath).fileName());
    Edit2->setText(p.Edit2);
    if (p.Edit1 != Edit1->text()) {
        if (positionRedirects_ == 0) {
            // A different code in the file loads that code's file (nested), once: two files that
            // name each other would otherwise load each other for ever.
            ++positionRedirects_;
            Edit1->setText(p.Edit1);
            --positionRedirects_;
            if (Edit1->text() != p.Edit1) return;
        } else {
            positionChainNote_ = QStringLiteral("   (") + QFileInfo(s.SatIniPath).fileName() +
                                 QStringLiteral(" names ") + p.Edit1 + QStringLiteral(": not followed)");
        }
    }
    const QString chainNote = positionRedirects_ == 0 ? std::exchange(positionChainNote_, QString()) : QString();
    s.SatCode = Edit1->text();
    s.SatName = Edit2->text();
    s.SatPosition = strToIntDef(Edit1->text(), 315);
    s.TransponderCount = p.count;
    setComboRows(ComboBox4, p.listRows);
    setStatus(p.statusLine + chainNote);
    s.SatFolder = satFolderName(s.SatPosition);
    s.SatTag = s.SatFolder;
    s.SatDateTag = satDateTag(s.SatPosition, appClock().now().date());
    ComboBox4->setCurrentIndex(1);
    s.Found.reset();  // a new satellite starts with an empty found-carrier table
}

void TForm1::Button5Click() {
    SharedState& s = state();
    const QString filter = QStringLiteral(
        "INI-files                        *.ini (*.ini);;SAT spectrum  table         *.sps (*.sps);;All (*)");
    const std::optional<QString> file =
        appDialogs().openFile(this, QStringLiteral("    OPEN    SAT   TRANSPONDERS   TABLE"),
                              s.ProgramDir + QStringLiteral("/Positions/") + Edit1->text() + QStringLiteral(".ini"), filter);
    if (!file) return;
    s.Found.reset();  // a new satellite starts with an empty found-carrier table
    s.TransponderListPath = *file;
    setStatus(QStringLiteral("  Transponders  table  -  ") + *file);
    ReadIniFile(*file);
    s.SatPosition = strToIntDef(Edit1->text(), 130);
    s.SatFolder = satFolderName(s.SatPosition);
    QDir().mkpath(s.ProgramDir + QStringLiteral("/Satellites/") + s.SatFolder);
    Button13->setEnabled(true);
    Button32->setEnabled(true);
    Button38->setEnabled(true);
}

void TForm1::ReadIniFile(const QString& fileName) {
    SharedState& s = state();
    IniFile ini;
    // A file that is no table (unreadable, empty, another kind) changes nothing.
    if (!ini.load(fileName) ||
        (!ini.sectionExists(QStringLiteral("SATTYPE")) && !ini.sectionExists(QStringLiteral("DVB")))) {
        setStatus(QStringLiteral(" ") + QDir::toNativeSeparators(fileName) +
                  QStringLiteral(" is no transponder table: nothing loaded "));
        return;
    }
    const TransponderTable t = readTransponderTable(ini, s.SatName, s.SatCode);
    if (!t.codeIsNumber) {
        appDialogs().message(this, QString(), QStringLiteral("'%1' is not a valid integer value").arg(t.SatCode),
                             Dialogs::Buttons::Ok);
        return;
    }
    // A new code loads its position file first (Edit1Change); what this table says is then final.
    Edit1->setText(t.SatCode);
    Edit2->setText(t.SatName);
    s.SatName = t.SatName;
    s.SatCode = t.SatCode;
    s.SatPosition = t.SatPosition;
    const TransponderTableTexts x = transponderTableTexts(t, Edit3->text(), Edit7->text());
    QLineEdit* caption = tuningLinks_.spectrumCaption ? tuningLinks_.spectrumCaption : (Form0 ? Form0->Edit1 : nullptr);
    if (caption) caption->setText(x.spectrumCaption);
    s.SatTag = x.positionPrefix;
    s.SatDateTag = x.positionPrefix + dateTagYymmdd(appClock().now().date());
    setWindowTitle(x.mainCaption);
    for (int i = 0; i < ListBox1->count(); ++i) ListBox1->item(i)->setText(QStringLiteral(" "));
    setComboRows(ComboBox4, t.listRows);
    setStatus(x.statusLine);
    s.TransponderRows = t.rows;
    if (t.hasFirstRow) {
        s.TransponderFreqKhz = t.firstFreqKhz;
        Edit23->setText(QString::number(t.firstFreqKhz));
        ComboBox1->setCurrentIndex(t.firstPolarizationItem);
    }
    ComboBox4->setCurrentIndex(0);
}

void TForm1::ComboBox4Click(int row) {
    SharedState& s = state();
    // Row 0 holds the count, and rows after the table are empty: neither is a transponder to tune.
    if (row <= 0 || ComboBox4->itemText(row).trimmed().isEmpty()) {
        setStatus(QStringLiteral(" No transponder in this row of the list "));
        return;
    }
    const TransponderPick p = pickTransponderRow(ComboBox4->itemText(row));
    s.TunedFreq = p.freqMhz;
    s.TransponderFreqKhz = p.freqKhz;
    Edit23->setText(QString::number(p.freqKhz));
    Edit24->setText(QString::number(p.freqKhz));
    ComboBox1->setCurrentIndex(p.polarizationItem);
    s.Polarization = p.polarizationItem;
    // Checking the V or H box runs its handler (ComboBox1Change: Get-Lock polarization, switches, tag).
    ui::CheckBox* box = p.polarizationItem == 1 ? CheckBox4 : CheckBox5;
    if (!box->isChecked()) {
        {
            const QSignalBlocker block(box);
            box->setChecked(true);
        }
        if (box == CheckBox4) CheckBox4Click();
        else CheckBox5Click();
    }
    SpinEdit9->setValue(p.symbolRateKs);
    setStatus(p.statusLine);
}
