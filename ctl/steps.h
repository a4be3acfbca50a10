#pragma once

// The steps the commands share: the store the panel starts from, loading a configuration file, finding the
// unit, reading all its settings, and finding out early whether a file can be written.

#include "ctl/task.h"
#include "ctl/unit_link.h"
#include "params/preset_store.h"
#include "transfer/ini_oper.h"

#include <QString>

namespace qrm::ctl {

// What the panel holds before any transfer: the addresses of every slot and the factory values.
void startingStore(params::PresetStore& store);

// Checks the whole file and imports it over the store; an exit code, with the reason told. `document`, when
// given, receives the file as read.
int loadFile(const QString& path, params::PresetStore& store, transfer::ProfileDocument* document = nullptr);

// Finds the unit on the given port (a number, a device path or a network address), or as the panel does
// when none is given; tells why not.
Task<bool> connect(UnitLink& unit, QString port);

// The starting store, then the unit on `port`: an exit code, with the reason told, when either fails.
Task<int> startAndConnect(params::PresetStore& store, UnitLink& unit, QString port);

// The read of all settings; on failure says so, with what became of `outcome`, and returns the exit code.
Task<int> readUnit(UnitLink& unit, params::PresetStore& store, QString outcome);

// Whether a configuration file can be saved at `path` the way saving does it (the existing file read, a
// temporary file beside it, then the replacement), found out without changing anything. On failure `why`
// says what is wrong and what to do about it.
bool checkWritable(const QString& path, QString* why);

// Whether a save may go to `path`: nothing is there yet, an empty file, or a QRM-460 configuration file.
bool holdsConfigOrNothing(const QString& path);

// After a failed save: what to do about its cause.
QString saveAdvice(const Result<>& failed);

} // namespace qrm::ctl
