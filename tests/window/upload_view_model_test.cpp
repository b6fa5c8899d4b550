#include "window/form_fixture.h"

#include <gtest/gtest.h>

namespace vellomar {
namespace {

using testing::FormFixture;

TEST(UploadViewModelTest, SelectionIsKeptInPlatformOrderWithoutDuplicates) {
    FormFixture fixture;
    auto model = fixture.makeModel();
    model->setSelectedPlatforms({Platform::youtube, Platform::facebook, Platform::youtube});
    EXPECT_EQ(model->selectedPlatforms(), (QList<Platform>{Platform::facebook, Platform::youtube}));
}

}  // namespace
}  // namespace vellomar
