#include "app/StateFields.h"

#include <QStringList>

#include "app/SharedState.h"

namespace {
QString text(int32_t v) { return QString::number(v); }
QString text(bool v) { return v ? "1" : "0"; }
QString text(float v) { return QString::number(double(v), 'g', 9); }
QString text(double v) { return QString::number(v, 'g', 15); }
QString text(const QString& v) { return v; }

// The prepared DiSEqC message as hex bytes ("E0 10 38 F0").
QString diseqcText(const SharedState& s) {
    QStringList bytes;
    for (int i = 0; i < s.Dish.DiseqcLen && i < int(s.Dish.DiseqcCmd.size()); ++i)
        bytes << QString("%1").arg(s.Dish.DiseqcCmd[i], 2, 16, QChar('0')).toUpper();
    return bytes.join(' ');
}
}  // namespace

// The names come from the state's groups (each lists its own fields beside their declarations).
std::optional<QString> stateFieldText(const SharedState& state, const QString& name) {
    if (name == QLatin1String("DiseqcCmd")) return diseqcText(state);
    std::optional<QString> found;
    state.visitStateFields([&](const char* field, const auto& value) {
        if (!found && name == QLatin1String(field)) found = text(value);
    });
    return found;
}
