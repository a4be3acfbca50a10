#pragma once

// The commands that speak in named settings: params, show, get, set, diff.

#include "ctl/ctl_options.h"
#include "ctl/settings.h"
#include "params/preset_store.h"

#include <QString>
#include <optional>

namespace qrm::ctl {

struct Assignment {
    const Setting* setting = nullptr;
    int value = 0;
};

// A setting's name, or nothing with the reason in `why` (unknown names get the nearest ones suggested).
const Setting* parseName(const QString& word, QString* why);
// NAME=VALUE with a value the setting takes, or nothing with the reason (the range included) in `why`.
std::optional<Assignment> parseAssignment(const QString& word, QString* why);

// "CD 02 01 00 00 07".
QString frameText(const params::EditRequest& request);

// One line per file setting whose values differ, "name: left → right"; returns how many.
int printDifferences(const params::PresetStore& left, const params::PresetStore& right);

int runParams(const CtlOptions& options);
int runShow(const CtlOptions& options);
int runGet(const CtlOptions& options);
int runSet(const CtlOptions& options);
int runDiff(const CtlOptions& options);

} // namespace qrm::ctl
