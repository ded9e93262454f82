// The `dump` commands of the automation, registered by the subsystems that own the tables.
#pragma once

class Automation;
class DynamicController;
class RegistrationController;
class StreamController;
class TForm1;
class DishController;

void addDumps(Automation& automation, TForm1& form1, const DishController& dish, StreamController& stream,
              RegistrationController& registration, DynamicController& dynamic);
