// The text tests once more, with fonts matched on the helper thread as the executables match them
// (FONT_StartLoading before anything else, then each font's request handed over as it is made):
// every font must get the face, the metrics and the pixels it gets when matched on first use.
#include "linux/internal.h"

#include <gtest/gtest.h>

namespace {

class FontHelper : public ::testing::Environment {
public:
    void SetUp() override { FONT_StartLoading(); }
};

[[maybe_unused]] const ::testing::Environment* const kHelper =
    ::testing::AddGlobalTestEnvironment(new FontHelper);

}  // namespace
