// The whole validation of a definition file, as start-up and the language switch run it: loading
// and classifying the lines, the value checks, the required keys read through the profile reader,
// the cross-reference, the reports and, for odd-sized inputs, saving the log.
#include "fuzz_support.h"

#include "validate/validation.h"
#include "validate/error_log.h"
#include "validate/lines.h"

#include <cstdio>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FUZZ_Init(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TEST_COUNTS before = TEST_Counts();
    std::string path = FUZZ_WriteInput(data, size, ".ini");
    bool save = size % 2 == 1;
    FUZZ_SetAnswers(save, save ? "saved.log" : nullptr);

    int result = ValidateDefinition(path.c_str());
    FUZZ_CHECK(result == 0 || result == 1);
    // A file that passes is reported to nobody; one that fails always tells the user.
    FUZZ_CHECK(result == 0 ? FUZZ_BoxCount() > 0 : FUZZ_BoxCount() == 0);
    FUZZ_CHECK(errorLog.text == nullptr && errorLog.length == 0);
    FUZZ_CHECK(definitionLines.text == nullptr && definitionLines.lines == nullptr);
    FUZZ_CHECK(std::strlen(validatorState.currentSection) < sizeof validatorState.currentSection);
    FUZZ_CheckCounts(before);

    std::remove("saved.log");
    FUZZ_Remove(path);
    return 0;
}
