// Steps of start-up and shutdown whose subsystems are not built yet. Each owner replaces its
// definitions here with the real ones in its own folder.
#include "app/SharedState.h"
#include "config/NumberText.h"
#include "ui/TForm0.h"
#include "ui/TForm1.h"

void TForm1::RadioGroup1Click() {}        // registration frequency step
void TForm1::minLevelRfChanged() {}       // spectrum "Min level RF"
void TForm1::resetSpectrumArrays(const std::vector<float>&) {}
void TForm1::copyReferenceToDisplay() {}
std::vector<float> TForm1::referenceSpectrum() const { return settings.ReferenceSpectrum; }
// Blind-scan threshold: Edit20 holds it in dBm, ThresholdDb its negation.
void TForm1::Edit20Change() {
    if (const auto v = parseDecimal(Edit20->text())) state().ThresholdDb = float(-*v);
}
void TForm1::stopOutsideTools() {}        // no outside tool can be started yet
void TForm1::Button12Click() {}           // no stream can be started yet
void TForm0::cleanPicture() { Image1->canvas().fill(Qt::white); Image1->update(); }
