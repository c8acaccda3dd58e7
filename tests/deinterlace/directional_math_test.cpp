// The directional deinterlacer's arithmetic that the kernels and the CPU
// units share: the divisions written as a product and a shift.
#include <gtest/gtest.h>

#include "features/deinterlace/directional_math.cl.h"

using namespace oxa;

namespace {

// Every value of each range: the quotient of the division it stands for.
TEST(DirectionalMath, TheProductsAndShiftsDivideEveryValueOfTheirRanges) {
    struct Case {
        int (*divide)(int);
        int divisor;
        int last;
    };
    const Case cases[] = {{dir_div30, 30, 7650}, {dir_div28, 28, 2040}};
    for (const Case& c : cases) {
        for (int x = 0; x <= c.last; ++x) {
            if (c.divide(x) != x / c.divisor) {
                ADD_FAILURE() << x << " / " << c.divisor << ": " << c.divide(x);
                break;
            }
        }
    }
}

}  // namespace
