/* Capability bits of the tuner library's GetCaps answer: one definition for the library and the
   program. Bit 15 has no name. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

enum StreamReaderCapability {
    kCapBitFilter = 1,        /* BITFLT */
    kCapRemoteControl = 2,    /* RC */
    kCapGetMac = 4,           /* GETMAC */
    kCapSignalEx = 8,         /* SIGNALEX */
    kCapSimpleTuneBox = 16,   /* SIMPLETB */
    kCapDiseqc10 = 32,        /* DISEQC10 */
    kCapDiseqc1x = 64,        /* DISEQC1X */
    kCapDiseqc2x = 128,       /* DISEQC2X */
    kCapRfScan = 256,         /* RFSCAN */
    kCapBlScan = 512,         /* BLSCAN */
    kCapIqScan = 1024,        /* IQSCAN */
    kCapMisSel = 2048,        /* MISSEL */
    kCapEeprom = 4096,        /* EEPROM */
    kCapSignalInfo = 8192,    /* SIGINFO */
    kCapSignalInfo2 = 16384,  /* SIGINFO2 */
    kCapRfScan2 = 65536,      /* RFSCAN2 */
    kCapBlScan2 = 131072,     /* BLSCAN2 */
    kCapPlsSel = 262144,      /* PLSSEL */
    kCapIqScan2 = 524288,     /* IQSCAN2 */
    kCapBbFrame = 1048576,    /* BBFRAME */
    kCapModSel = 2097152,     /* MODSEL */
    kCapModInv = 4194304,     /* MODINV */
    kCapAirScan = 8388608,    /* AIRSCAN */
    /* Above the 24 listed bits: the call works, but by an approximation (a real card's back-end
       without the driver support for it). */
    kCapRfScanApprox = 16777216,  /* RFScan: a narrow tune and the tuner's signal strength */
    kCapBlScanApprox = 33554432,  /* BLScan/BLScanEx: normal tunes stepped across the search band */
    /* Level and SNR are the driver's relative readings (its scale is not defined): the numbers
       compare readings of one card, not cards or links. */
    kCapRelativeMeters = 67108864
};

#ifdef __cplusplus
}  // extern "C"
#endif
