// The reference results: every case of the committed file, run through the
// gateway under every kernel and thread count, must return the file's bits.
#include "support/reference.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using reference::entry;

// Labels for the four arrays of a case, in the order in which e.in and drawn hold them; another
// order here would make a failure message name the wrong array.
const char *const names[4] = {"x", "y", "G", "B"};

const std::vector<entry> &committed()
{
    // Read once, at the first call, and then shared by the tests below; being static, it keeps the
    // returned reference valid from one test to the next.
    static const std::vector<entry> entries = reference::read(SELVANE_REFERENCE_FILE);
    return entries;
}

TEST(Reference, FileHoldsTheTableOfCases)
{
    const std::vector<entry> &file = committed();
    const std::vector<reference::shape> &table = reference::table();
    // Fatal, since the loop below indexes file with positions of table and would run past the end
    // of a shorter file.
    ASSERT_EQ(file.size(), table.size()) << "rewrite the file with makereference after changing the table";
    for (size_t i = 0; i < table.size(); ++i) {
        const reference::shape &s = table[i];
        const entry &e = file[i];
        EXPECT_EQ(e.name, s.name);
        EXPECT_EQ(std::vector<int>({e.mode, e.n1, e.n2, e.pivot, e.n3}),
                  std::vector<int>({s.mode, s.n1, s.n2, s.pivot, s.n3}))
            << s.name;
        reference::block drawn[4];
        // Draws the inputs afresh from the shape, so that a changed generator shows up here as
        // well as a changed file.
        reference::inputs(s, drawn);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(reference::difference(names[k], e.in[k], drawn[k]), "")
                << s.name << ": the generator no longer draws the file's inputs";
    }
}

// One test for each value of SELVANE_KERNEL, with every thread count; a
// kernel this CPU does not run is reported as skipped, with a note.
class ReferencePaths : public testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        const std::string why = reference::kernelmissing(GetParam());
        if (!why.empty()) GTEST_SKIP() << why;
    }
};

TEST_P(ReferencePaths, ReturnTheReferenceBits)
{
    reference::savedenvironment saved;
    for (const reference::setting &path : reference::pathsof(GetParam())) {
        path.apply();
        for (const entry &e : committed()) {
            const std::string where = e.name + " with " + path.describe();
            const reference::replayed r = reference::replay(mexFunction, e);
            EXPECT_EQ(r.trouble, "") << where;
            EXPECT_EQ(reference::difference(e, r.got), "") << where;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, ReferencePaths, testing::ValuesIn(reference::kernelvalues()),
                         [](const testing::TestParamInfo<const char *> &p) {
                             std::string name = p.param == nullptr ? "unset" : p.param;
                             for (char &c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

// A call that raises "Null denominator" gives back its scratch itself, on
// every path, wherever the equal nodes are met.
TEST(Reference, NullDenominatorLeavesNoScratch)
{
    reference::savedenvironment saved;
    int seen = 0;
    for (const reference::setting &path : reference::everypath()) {
        path.apply();
        for (const entry &e : committed()) {
            if (e.error != "Null denominator") continue;
            ++seen;
            std::vector<mexhost::array> in = reference::callinputs(e);
            std::vector<const mxArray *> p;
            // p only borrows from in, so in has to stay alive until the call has returned.
            for (const mexhost::array &a : in) p.push_back(a.get());
            const mexhost::callresult r = mexhost::call(mexFunction, 5, p);
            EXPECT_EQ(r.error, e.error) << e.name;
            EXPECT_EQ(r.leftblocks, 0) << e.name << " with " << path.describe();
        }
    }
    // Without a matching case the loops above would pass having checked nothing.
    EXPECT_GT(seen, 0);
}

}  // namespace
