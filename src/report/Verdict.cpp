/*
 * Turns a measured link margin and the lock state into PASS, MARGINAL or FAIL, using two
 * thresholds read from the settings' texts.
 */
#include "report/Verdict.h"

#include "common/NumberText.h"

VerdictThresholds verdictThresholds(const QString& passText, const QString& marginalText) {
    VerdictThresholds t;
    t.passDb = decimalOrDefault(passText, t.passDb);
    t.marginalDb = decimalOrDefault(marginalText, t.marginalDb);
    return t;
}

Verdict linkVerdict(std::optional<double> marginDb, bool locked, const VerdictThresholds& thresholds) {
    if (!locked || !marginDb) return Verdict::Fail;
    // Both bounds are inclusive. With the defaults 3 and 1, a margin of 3.0 gives Pass, 2.5 gives
    // Marginal and 0.9 gives Fail.
    if (*marginDb >= thresholds.passDb) return Verdict::Pass;
    if (*marginDb >= thresholds.marginalDb) return Verdict::Marginal;
    return Verdict::Fail;
}

QString verdictName(Verdict verdict) {
    switch (verdict) {
    case Verdict::Pass: return QStringLiteral("PASS");
    case Verdict::Marginal: return QStringLiteral("MARGINAL");
    // Fail falls through to the return after the switch, so any other enum value also reads
    // "FAIL".
    case Verdict::Fail: break;
    }
    return QStringLiteral("FAIL");
}
