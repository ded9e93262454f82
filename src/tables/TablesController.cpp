// The satellite transponder tables (see TablesController.h).
#include "tables/TablesController.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalBlocker>
#include <utility>

#include "app/SharedState.h"
#include "config/FrequencyPlanController.h"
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

TablesController::TablesController(TForm1& form, SharedState& state, FrequencyPlanController& plan)
    : f_(form), s_(state), plan_(plan) {
    connect(f_.Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    connect(f_.Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    connect(f_.ComboBox4, &QComboBox::activated, this, [this](int row) { ComboBox4Click(row); });
}

void TablesController::Edit1Change() {
    SharedState& s = s_;
    s.Site.SatIniPath = positionFilePath(s.Paths.ProgramDir, f_.Edit1->text());
    IniFile ini;
    ini.load(s.Site.SatIniPath);
    const PositionFile p = readPositionFile(ini, f_.Edit1->text(), QStringLiteral("Positions/") + QFileInfo(s.Site.SatIniPath).fileName());
    f_.Edit2->setText(p.satName);
    if (p.satCode != f_.Edit1->text()) {
        if (positionRedirects_ == 0) {
            // A different code in the file loads that code's file (nested), once: two files that
            // name each other would otherwise load each other for ever.
            ++positionRedirects_;
            f_.Edit1->setText(p.satCode);
            --positionRedirects_;
            if (f_.Edit1->text() != p.satCode) return;
        } else {
            positionChainNote_ = QStringLiteral("   (") + QFileInfo(s.Site.SatIniPath).fileName() +
                                 QStringLiteral(" names ") + p.satCode + QStringLiteral(": not followed)");
        }
    }
    const QString chainNote = positionRedirects_ == 0 ? std::exchange(positionChainNote_, QString()) : QString();
    s.Site.SatCode = f_.Edit1->text();
    s.Site.SatName = f_.Edit2->text();
    s.Site.SatPosition = strToIntDef(f_.Edit1->text(), 315);
    s.Site.PositionFileCount = p.count;
    setComboRows(f_.ComboBox4, p.listRows);
    f_.setStatus(p.statusLine + chainNote);
    s.Site.SatFolder = satFolderName(s.Site.SatPosition);
    s.Site.SatTag = s.Site.SatFolder;
    s.Site.SatDateTag = satDateTag(s.Site.SatPosition, appClock().now().date());
    f_.ComboBox4->setCurrentIndex(1);
    s.Found.reset();  // a new satellite starts with an empty found-carrier table
}

void TablesController::Button5Click() {
    SharedState& s = s_;
    const QString filter = QStringLiteral(
        "INI-files                        *.ini (*.ini);;SAT spectrum  table         *.sps (*.sps);;All (*)");
    const std::optional<QString> file =
        appDialogs().openFile(&f_, QStringLiteral("    OPEN    SAT   TRANSPONDERS   TABLE"),
                              s.Paths.ProgramDir + QStringLiteral("/Positions/") + f_.Edit1->text() + QStringLiteral(".ini"), filter);
    if (!file) return;
    s.Found.reset();  // a new satellite starts with an empty found-carrier table
    s.Site.TransponderListPath = *file;
    f_.setStatus(QStringLiteral("  Transponders  table  -  ") + *file);
    ReadIniFile(*file);
    s.Site.SatPosition = strToIntDef(f_.Edit1->text(), 130);
    s.Site.SatFolder = satFolderName(s.Site.SatPosition);
    QDir().mkpath(s.Paths.ProgramDir + QStringLiteral("/Satellites/") + s.Site.SatFolder);
    f_.Button13->setEnabled(true);
    f_.Button32->setEnabled(true);
    f_.Button38->setEnabled(true);
}

void TablesController::ReadIniFile(const QString& fileName) {
    SharedState& s = s_;
    IniFile ini;
    // A file that is no table (unreadable, empty, another kind) changes nothing.
    if (!ini.load(fileName) ||
        (!ini.sectionExists(QStringLiteral("SATTYPE")) && !ini.sectionExists(QStringLiteral("DVB")))) {
        f_.setStatus(QStringLiteral(" ") + QDir::toNativeSeparators(fileName) +
                  QStringLiteral(" is no transponder table: nothing loaded "));
        return;
    }
    const TransponderTable t = readTransponderTable(ini, s.Site.SatName, s.Site.SatCode);
    if (!t.codeIsNumber) {
        appDialogs().message(&f_, QString(), QStringLiteral("'%1' is not a valid integer value").arg(t.SatCode),
                             Dialogs::Buttons::Ok);
        return;
    }
    // A new code loads its position file first (Edit1Change); what this table says is then final.
    f_.Edit1->setText(t.SatCode);
    f_.Edit2->setText(t.SatName);
    s.Site.SatName = t.SatName;
    s.Site.SatCode = t.SatCode;
    s.Site.SatPosition = t.SatPosition;
    const TransponderTableTexts x = transponderTableTexts(t, f_.Edit3->text(), f_.Edit7->text());
    if (f_.Form0) f_.Form0->Edit1->setText(x.spectrumCaption);
    s.Site.SatTag = x.positionPrefix;
    s.Site.SatDateTag = x.positionPrefix + dateTagYymmdd(appClock().now().date());
    f_.setWindowTitle(x.mainCaption);
    for (int i = 0; i < f_.ListBox1->count(); ++i) f_.ListBox1->item(i)->setText(QStringLiteral(" "));
    setComboRows(f_.ComboBox4, t.listRows);
    f_.setStatus(x.statusLine);
    if (t.hasFirstRow) {
        s.Tuning.TransponderFreqKhz = t.firstFreqKhz;
        f_.Edit23->setText(QString::number(t.firstFreqKhz));
        f_.ComboBox1->setCurrentIndex(t.firstPolarizationItem);
    }
    f_.ComboBox4->setCurrentIndex(0);
}

void TablesController::ComboBox4Click(int row) {
    SharedState& s = s_;
    // Row 0 holds the count, and rows after the table are empty: neither is a transponder to tune.
    if (row <= 0 || f_.ComboBox4->itemText(row).trimmed().isEmpty()) {
        f_.setStatus(QStringLiteral(" No transponder in this row of the list "));
        return;
    }
    const TransponderPick p = pickTransponderRow(f_.ComboBox4->itemText(row));
    s.Tuning.TunedFreq = p.freqMhz;
    s.Tuning.TransponderFreqKhz = p.freqKhz;
    f_.Edit23->setText(QString::number(p.freqKhz));
    f_.Edit24->setText(QString::number(p.freqKhz));
    f_.ComboBox1->setCurrentIndex(p.polarizationItem);
    s.Tuning.Polarization = p.polarizationItem;
    // Checking the V or H box runs its handler (Get-Lock polarization, switches, tag).
    plan_.selectPolarizationBox(p.polarizationItem == 1);
    f_.SpinEdit9->setValue(p.symbolRateKs);
    f_.setStatus(p.statusLine);
}
