// The transport stream a locked carrier (and its selected input stream) carries: ids, services
// and delivery data from the scenario, for the simulated library and for the fake DVB kernel.
#pragma once

#include <cstdint>

#include "SkyModel.h"
#include "TestCard.h"
#include "TsGenerator.h"

// cards: the services' test card clips; null: grey pictures.
TsCarrierInfo describeCarrier(const SkyModel& sky, const CarrierView& c, uint8_t streamId, TestCardLibrary* cards);
