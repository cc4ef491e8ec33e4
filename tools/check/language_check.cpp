#include "check/language_check.h"

#include "check/language_rules.h"
#include "check/menu_check.h"
#include "state/format.h"

void CheckUnlistedLanguages(FileReport* report, Lookups* lookups,
                            const std::vector<LocatorEntry>& entries) {
    for (const UnlistedLanguageItem& u : UnlistedLanguageItems(report->tree.get(), entries)) {
        const DefinitionLook& look = LookUpDefinition(lookups, u.path);
        if (!look.opens || look.outcome != ValidationPassed || look.treeFailed) continue;
        AddWarning(report, ValueLine(*report, u.item, kKeyExecFile16), "unlisted-language",
                   ValueName(u.item, kKeyExecFile16) + " \"" + u.path +
                       "\" is named by no language code in inst.ini: its users start in "
                       "another language's menu");
    }
}
