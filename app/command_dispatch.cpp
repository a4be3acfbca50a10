/*
 * Runs one of four handlers chosen by button index through a pointer table in read, upload,
 * import, save order; an unset handler warns instead of running.
 */
#include "app/command_dispatch.h"

#include <array>

namespace qrm {

void dispatchCommand(int index, const CommandHandlers& h, Messages& messages) {
    const std::array<const std::function<void()>*, 4> byIndex{&h.ReadAllSettings, &h.UploadAllSettings,
                                                              &h.ImportConfigFile, &h.SaveConfigFile};
    if (index < 0 || index >= static_cast<int>(byIndex.size()))
        return;
    const std::function<void()>& run = *byIndex[static_cast<std::size_t>(index)];
    if (run)
        run();
    else
        messages.warning(CommandUnavailable());
}

} // namespace qrm
