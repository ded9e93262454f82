// The sound output plug-in (libSkalvionSound.so): SoundOutput on Qt Multimedia's QSoundEffect.
#include <QAudioDevice>
#include <QEventLoop>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

#include "platform/SoundOutput.h"

namespace {

class QtSoundOutput final : public SoundOutput {
public:
    bool hasDevice() override { return !QMediaDevices::audioOutputs().isEmpty(); }

    bool play(const QString& file, int loadWaitMs) override {
        effect_.stop();
        const QUrl url = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
        if (effect_.source() != url) effect_.setSource(url);
        if (loadWaitMs <= 0) {
            effect_.play();  // plays once loaded
            return true;
        }
        // Loading is asynchronous; give it a moment, then play whatever state it reached.
        if (effect_.status() == QSoundEffect::Loading) {
            QEventLoop loop;
            QObject::connect(&effect_, &QSoundEffect::statusChanged, &loop, &QEventLoop::quit);
            QTimer::singleShot(loadWaitMs, &loop, &QEventLoop::quit);
            loop.exec();
        }
        if (effect_.status() != QSoundEffect::Ready) return false;
        effect_.play();
        return true;
    }

private:
    QSoundEffect effect_;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) SoundOutput* skalvionCreateSoundOutput() {
    return new QtSoundOutput;
}
