// The operations the fault-injection and crash harnesses put through the real screens, each as
// the keys a user types from the main menu until EXIT TO DOS, and the database they start from.
//
// The database: INSTALL's sample SKYHAWK N1190F (2), BARON N58TB (3), CESSNA 172 (5), CESSNA
// 150 (9), PIPER CUB (12), and 300 records XTREME N100 to XTREME N399 (100 to 399) stored before
// them, so that positions pass 255 and a slot's high byte matters.
#pragma once

#include <string>
#include <vector>

#include "tests/reliability/reliability_database.h"

namespace acdir::testing {

struct Step {
  enum class Kind {
    kMenu,   // a main menu choice: typed once the chooser has dropped the keys typed ahead
    kKeys,   // keys at a prompt or question
    kField,  // one field of the editor: typed once the field has started
  };
  Kind kind;
  std::vector<std::string> keys;
};

struct Operation {
  std::string what;
  int record = 0;  // the record number it works on; 0 for INSTALL
  bool installs = false;
  std::vector<Step> steps;
};

// ADD and save (7 MOONEY M20), edit and save (5: user notes), rename and save (9 CESSNA 150
// becomes HUSKY A-1B), delete (12) and INSTALL over the database.
const std::vector<Operation>& operations();

// The base database above in the rig's data directory.
void buildBaseDatabase(Rig& rig);

// The steps as the headless key script, with the pauses each kind needs.
void pushSteps(HeadlessBackend& backend, const std::vector<Step>& steps);

}  // namespace acdir::testing
