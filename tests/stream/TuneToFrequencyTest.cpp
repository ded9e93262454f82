// "Tune to Frequency" of the spectrum window's popup in the real program on the simulated sky: the
// command locks the frequency under the mouse and chains the stream commands that exist.
#include <gtest/gtest.h>

#include "QStringPrint.h"

#include <QFile>
#include <set>

#include "blindscan/BlindScanController.h"
#include "spectrum/SpectrumContext.h"
#include "StreamProgram.h"
#include "stream/ProgrammeList.h"
#include "ui/TForm0.h"
#include "ui/TForm1.h"

namespace {
// The mouse over a frequency of the spectrum window, H polarization.
void pointAt(StreamProgram& p, float mhz) {
    TForm1& f = p.form();
    f.ComboBox9->setCurrentIndex(3);
    f.ComboBox8->setCurrentIndex(0);
    f.ComboBox1->setCurrentIndex(0);
    f.Spectrum->MouseFreqMhz = mhz;
}
}  // namespace

TEST(TuneToFrequency, LockedCarrierIsRecordedItsTablesReadAndItsContentShown) {
    StreamProgram p;
    TForm1& f = p.form();
    StreamController& c = p.stream();
    TForm0& f0 = p.program->form0;
    pointAt(p, 10971.0f);
    QFile::remove(p.state().Paths.TsFileName);
    p.program->blindScan->TunetoFrequency1Click();

    EXPECT_EQ(p.state().Tuning.TransponderFreqKhz, 10971000);
    EXPECT_EQ(f.Edit23->text(), "10971000");
    EXPECT_EQ(f.Edit24->text(), "10971000");
    EXPECT_EQ(f.Shape16->brushColor(), QColor(0, 255, 0));
    // Set Filters recorded the stream, Get PSI wrote the report, Get SID listed the programmes.
    EXPECT_TRUE(QFile::exists(p.state().Paths.TsFileName));
    EXPECT_TRUE(QFile::exists(c.reportPath())) << c.reportPath().toStdString();
    ASSERT_EQ(f.ComboBox6->count(), 3);
    std::set<QString> names;
    for (int i = 0; i < f.ComboBox6->count(); ++i) names.insert(programmeTitleOfItem(f.ComboBox6->itemText(i)).trimmed());
    EXPECT_EQ(names, kScenarioServices);
    // View Content shows the report in the spectrum window.
    EXPECT_TRUE(f0.Panel1->isVisibleTo(&f0));
    EXPECT_TRUE(f0.Edit22->text().startsWith("file:///"));
    EXPECT_EQ(f.Edit17->text(), " Select a program from the list to view  ");
}

TEST(TuneToFrequency, NoLockAsksForOptionsAndReadsNoStream) {
    StreamProgram p;
    TForm1& f = p.form();
    TForm0& f0 = p.program->form0;
    pointAt(p, 12660.0f);  // between two carriers
    QFile::remove(p.state().Paths.TsFileName);
    p.program->blindScan->TunetoFrequency1Click();

    EXPECT_EQ(f.Edit24->text(), "12660000");
    EXPECT_NE(f.Shape16->brushColor(), QColor(0, 255, 0));
    EXPECT_EQ(f.Edit17->text(), " Set Options for tuning to the frequency  12660000 kHz ");
    EXPECT_FALSE(QFile::exists(p.state().Paths.TsFileName));
    EXPECT_EQ(f.ComboBox6->count(), 0);
    EXPECT_FALSE(f0.Panel1->isVisibleTo(&f0));
}
