// Shared-state variables by their names, as text (automation's `print STATE.NAME`).
#pragma once

#include <QString>
#include <optional>

struct SharedState;

std::optional<QString> stateFieldText(const SharedState& state, const QString& name);
