#include "platform/SoundOutput.h"

#include <QCoreApplication>
#include <QLibrary>

SoundOutput* soundOutput() {
    static SoundOutput* const output = []() -> SoundOutput* {
        QLibrary library(QCoreApplication::applicationDirPath() + QStringLiteral("/libSkalvionSound.so"));
        const auto create = reinterpret_cast<CreateSoundOutput>(library.resolve(kCreateSoundOutputSymbol));
        return create ? create() : nullptr;  // the library stays loaded for the process
    }();
    return output;
}
