/*
 * Compares a property's declaration field by field with the execution flag that filters share: a
 * runtime Int32, 0 by default, without a range and with two named values.
 */
#include "support/execution_flag_check.h"

#include <gtest/gtest.h>

namespace testing_support {

void ExpectExecutionFlag(const oxa::OxaPropertyInfo* info, const wchar_t* description) {
    // Ends only this function, before the null pointer is read; the calling test goes on.
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->name, L"FilterExecutionFlag");
    EXPECT_STREQ(info->description, description);
    EXPECT_EQ(info->type, oxa::OxaVariantType::Int32);
    EXPECT_EQ(info->defaultValue, oxa::OxaVariant(oxa::oxa_int32{0}));
    EXPECT_EQ(info->minValue.type, oxa::OxaVariantType::Empty);
    EXPECT_EQ(info->maxValue.type, oxa::OxaVariantType::Empty);
    EXPECT_EQ(info->runtime, 1u);
    ASSERT_NE(info->enumList, nullptr);
    EXPECT_EQ(info->enumList[0].value, 0);
    EXPECT_STREQ(info->enumList[0].name, L"perform result");
    EXPECT_EQ(info->enumList[1].value, 1);
    EXPECT_STREQ(info->enumList[1].name, L"repeate result");
    EXPECT_EQ(info->enumList[2].name, nullptr);
}

}  // namespace testing_support
