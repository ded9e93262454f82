// The link-margin rule of the installation report: PASS from `passDb` of margin up, MARGINAL from
// `marginalDb` up to it, FAIL below it and for a carrier that is not locked.
#pragma once

#include <QString>
#include <optional>

enum class Verdict { Pass, Marginal, Fail };

struct VerdictThresholds {
    double passDb = 3.0;      // settings [REPORT] PassDb
    double marginalDb = 1.0;  // settings [REPORT] MarginalDb
};

// The thresholds from the settings' texts; a text that is no number keeps its default.
VerdictThresholds verdictThresholds(const QString& passText, const QString& marginalText);

// `marginDb` empty: no margin was measured (no lock) -> FAIL.
Verdict linkVerdict(std::optional<double> marginDb, bool locked, const VerdictThresholds& thresholds);

QString verdictName(Verdict verdict);  // "PASS", "MARGINAL", "FAIL"
