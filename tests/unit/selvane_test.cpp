// The gateway through the stand-in host: argument checks in their order,
// scalar reading, outputs, dispatch, and the refusal of calls the routines
// could not serve safely.
#include "mexhost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using mexhost::array;
using mexhost::cplx;

// A well-formed call: owns its inputs and can swap any of them.
struct callset {
    // Inputs in the gateway's argument order, so index k here is argument k+1. The vector owns the
    // arrays: call() passes on raw pointers, so a callset must outlive its call, and an element
    // replaced before a call is the one that call sees.
    std::vector<array> in;

    // mode, n1, n2, x, y, G, B, pivot, n3
    callset(double mode, int n1, int n2, int n3, int r = 2)
    {
        // The same interval that rounds to mode 0; any other value gets the mode 1 sizes. With n1
        // = n2 = 2 and n3 = 3, mode 0 gives 6 x nodes and 6 y nodes, mode 1 gives 4 and 5. The
        // arrays have exactly the needed length, so one element fewer must be refused.
        const bool m0 = mode < 0.5 && mode > -0.5;
        const int nx = m0 ? n1 + 2 * n2 : n1 + n2, ny = m0 ? 2 * n1 + n2 : n1 + n3;
        std::vector<cplx> x(nx), y(ny), G(nx * r), B(ny * r);
        // Real parts of x start at 10 and go up, those of y start at -1 and go down, so no x node
        // equals a y node and no denominator vanishes unless a test plants a coincidence.
        for (int i = 0; i < nx; ++i) x[i] = cplx(10 + i, 1);
        for (int j = 0; j < ny; ++j) y[j] = cplx(-1 - j, -2);
        for (int i = 0; i < nx * r; ++i) G[i] = cplx(1 + i % 3, 0.5 * i);
        for (int j = 0; j < ny * r; ++j) B[j] = cplx(0.25 * j, 1 - j % 2);
        in.push_back(mexhost::realscalar(mode));
        in.push_back(mexhost::realscalar(n1));
        in.push_back(mexhost::realscalar(n2));
        in.push_back(mexhost::complexvector(x));
        in.push_back(mexhost::complexvector(y));
        in.push_back(mexhost::complexmatrix(nx, r, G));
        in.push_back(mexhost::complexmatrix(ny, r, B));
        in.push_back(mexhost::realscalar(1));
        // n3 is supplied in mode 0 too, so the default of nine inputs suits both modes; passing
        // nrhs = 8 drops just this one.
        in.push_back(mexhost::realscalar(n3));
    }

    // nlhs and nrhs are free of the stored inputs, so that wrong counts can be tried on otherwise
    // valid data.
    mexhost::callresult call(int nlhs = 5, int nrhs = 9) const
    {
        std::vector<const mxArray *> p;
        // Counts above nine are filled up with the mode scalar, which gives valid pointers for the
        // surplus arguments; a count of 0 leaves the list empty.
        for (int i = 0; i < nrhs; ++i) p.push_back(i < int(in.size()) ? in[i].get() : in[0].get());
        return mexhost::call(mexFunction, nlhs, p);
    }
};

// The call ended in an error with this identifier and message.
::testing::AssertionResult refused(const mexhost::callresult &r, const std::string &id, const std::string &message)
{
    if (r.ok())
        return ::testing::AssertionFailure() << "returned normally; expected " << id << " \"" << message << "\"";
    // Identifier and message must both match exactly; a failure prints what was raised beside what
    // was expected.
    if (r.identifier != id || r.error != message)
        return ::testing::AssertionFailure()
               << "raised " << r.identifier << " \"" << r.error << "\"; expected " << id << " \"" << message << "\"";
    return ::testing::AssertionSuccess();
}

// The host's side of an error: the identifier travels with the message, the
// message is formatted from its template, and an empty message is still an
// error.
TEST(Host, ErrorsCarryTheirIdentifier)
{
    // The doubled percent sign in the template comes out as a single one, giving "7%".
    mexhost::callresult r = mexhost::run([] { mexErrMsgIdAndTxt("a:b", "%s, %d%%", "text", 7); });
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.identifier, "a:b");
    EXPECT_EQ(r.error, "text, 7%");
    // Text passed as an argument is not a template: its own percent signs must come through
    // unchanged.
    r = mexhost::run([] { mexErrMsgIdAndTxt("a:b", "%s", "100% literal %d"); });
    EXPECT_EQ(r.error, "100% literal %d");
    r = mexhost::run([] { mexErrMsgTxt("plain"); });
    EXPECT_EQ(r.error, "plain");
    EXPECT_EQ(r.identifier, "");
    // ok() therefore cannot be derived from the message being empty; it has to record that an
    // error was raised.
    r = mexhost::run([] { mexErrMsgIdAndTxt("a:b", "%s", ""); });
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.error, "");
    EXPECT_TRUE(mexhost::run([] {}).ok());
}

TEST(Gateway, CountsAndTypesAreCheckedInOrder)
{
    const std::string nin = "Wrong number of input arguments", nout = "Wrong number of output arguments";
    // Mode 0 with n1 = n2 = 1: three nodes each way, valid as it stands, so each refusal below
    // comes from the one thing that was changed.
    callset ok(0, 1, 1, 0);
    // Both counts are wrong here, and the identifier shows which check came first.
    EXPECT_TRUE(refused(ok.call(3, 7), "selvane:nargin", nin));  // inputs first
    EXPECT_TRUE(refused(ok.call(5, 0), "selvane:nargin", nin));
    EXPECT_TRUE(refused(ok.call(4, 9), "selvane:nargout", nout));
    EXPECT_TRUE(refused(ok.call(6, 9), "selvane:nargout", nout));
    // Eight inputs pass the input check in mode 0, so the refusal is for the outputs: asking for
    // none is an error as well, since exactly five are required.
    EXPECT_TRUE(refused(ok.call(0, 8), "selvane:nargout", nout));
    // Inputs 3 to 6 are x, y, G and B, the four that must be complex.
    for (int k = 3; k <= 6; ++k) {
        callset c(0, 1, 1, 0);
        c.in[0] = mexhost::shapedarray(mxCELL_CLASS, 1, 1, false);  // would be refused if read
        // Same shape as the array it replaces, so being real is the only thing wrong with it. The
        // cell in place of the mode shows that this check comes before the mode is read.
        c.in[k] = mexhost::realmatrix(mexhost::rows(c.in[k].get()), mexhost::cols(c.in[k].get()), {});
        EXPECT_TRUE(refused(c.call(), "selvane:notComplex", "Wrong type of input arguments")) << "input " << k + 1;
    }
    // Mode 0 does without n3, so eight inputs are enough.
    EXPECT_EQ(ok.call(5, 8).error, "");
    EXPECT_EQ(ok.call(5, 10).error, "");  // inputs past the ninth are ignored
}

TEST(Gateway, ModeIsRoundedHalfAwayFromZero)
{
    struct {
        double mode;
        // The mode whose routine must have run, or -1 where the call must be refused. Halves go
        // away from zero: 0.5 becomes 1, -0.5 becomes -1 and 1.5 becomes 2, and the last two are
        // no modes.
        int ran;
    } cases[] = {
        {0.4, 0}, {0.5, 1}, {1.4, 1}, {-0.4, 0}, {-0.5, -1}, {1.5, -1}, {3, -1}, {NAN, -1}, {1e300, -1},
    };
    // Sizes valid for both modes: n1 = 1, n2 = 1, n3 = 2 gives 3 nodes each way.
    auto exactcall = [](int mode) {
        callset c(0, 1, 1, 2);
        c.in[0] = mexhost::realscalar(mode);
        return c.call();
    };
    const mexhost::callresult exact[2] = {exactcall(0), exactcall(1)};
    ASSERT_TRUE(exact[0].ok() && exact[1].ok());
    // If both modes gave the same G, the comparison below could not tell which routine had run.
    ASSERT_NE(mexhost::values(exact[0].outputs[2].get()), mexhost::values(exact[1].outputs[2].get()));
    for (auto k : cases) {
        callset c(0, 1, 1, 2);
        c.in[0] = mexhost::realscalar(k.mode);
        mexhost::callresult r = c.call();
        if (k.ran < 0) {
            // NaN and 1e300 get the mode's own error too, unlike the other scalars, whose unusable
            // values raise selvane:badArgument.
            EXPECT_TRUE(refused(r, "selvane:badMode", "First arguments is wrong")) << k.mode;
            EXPECT_EQ(r.leftarrays, 0);  // the outputs made before the refusal are dropped
            continue;
        }
        ASSERT_TRUE(r.ok()) << k.mode << ": " << r.error;
        // The outputs tell which routine ran: those of the call with the
        // mode given exactly.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(mexhost::values(r.outputs[i].get()), mexhost::values(exact[k.ran].outputs[i].get()))
                << k.mode << ": output " << i + 1;
        EXPECT_EQ(r.leftblocks, 0) << k.mode;
    }
}

TEST(Gateway, ModeOneNeedsNThree)
{
    // The same eight inputs that mode 0 accepts are refused here with the ordinary input count
    // error, so this check depends on the mode.
    callset c(1, 1, 1, 1);
    EXPECT_TRUE(refused(c.call(5, 8), "selvane:nargin", "Wrong number of input arguments"));
    EXPECT_TRUE(c.call(5, 9).ok());
}

TEST(Gateway, ScalarsCountByTheRealPartOfTheirFirstElement)
{
    callset plain(1, 1, 1, 1);
    mexhost::callresult want = plain.call();
    ASSERT_TRUE(want.ok());

    callset c(1, 1, 1, 1);
    // Each replacement must read as 1: the imaginary 9 and the later elements are ignored and 1.2
    // rounds down, while 0.6 in the next line rounds up. Integer and logical classes are read by
    // value.
    c.in[0] = mexhost::complexmatrix(1, 3, {cplx(1.2, 9), cplx(0, 0), cplx(5, 5)});
    c.in[1] = mexhost::realmatrix(2, 1, {0.6, -7});
    c.in[2] = mexhost::classscalar(mxINT8_CLASS, 1);
    c.in[8] = mexhost::classscalar(mxLOGICAL_CLASS, 1);
    mexhost::callresult got = c.call();
    ASSERT_TRUE(got.ok()) << got.error;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(mexhost::values(got.outputs[i].get()), mexhost::values(want.outputs[i].get()));
}

TEST(Gateway, OutputsAreCopiesAndFlagIsSet)
{
    for (double mode : {0.0, 1.0}) {
        callset c(mode, 2, 2, 3, 3);
        // Contents of x, y, G and B before the call; outputs 0 to 3 correspond to inputs 3 to 6,
        // hence the offset of 3 below.
        std::vector<std::vector<cplx>> before;
        for (int i = 3; i <= 6; ++i) before.push_back(mexhost::values(c.in[i].get()));
        mexhost::callresult r = c.call();
        ASSERT_TRUE(r.ok()) << r.error;
        ASSERT_EQ(r.outputs.size(), 5u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(mexhost::values(c.in[3 + i].get()), before[i]) << "input " << i + 4 << " was written";
            EXPECT_EQ(mexhost::rows(r.outputs[i].get()), mexhost::rows(c.in[3 + i].get()));
            EXPECT_EQ(mexhost::cols(r.outputs[i].get()), mexhost::cols(c.in[3 + i].get()));
            EXPECT_TRUE(mxIsComplex(r.outputs[i].get()));
        }
        EXPECT_NE(mexhost::values(r.outputs[2].get()), before[2]);  // G was eliminated
        const mxArray *flag = r.outputs[4].get();
        EXPECT_FALSE(mxIsComplex(flag));
        EXPECT_EQ(mxGetClassID(flag), mxDOUBLE_CLASS);
        // The flag is a real double 0 in both modes, although schurcmv has no flag argument; in
        // mode 1 the value has to come from the gateway.
        EXPECT_EQ(mexhost::values(flag), (std::vector<cplx>{0.0}));
        EXPECT_EQ(r.leftblocks, 0);
        EXPECT_EQ(r.leftarrays, 0);
    }
}

// Calls the routines could not serve safely are refused with a message that
// names the argument, after the checks above and before any routine runs.
TEST(Gateway, UnsafeCallsAreRefused)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct badcase {
        const char *what;
        double mode;
        int input;  // which input to replace (0-based)
        // Moved into the callset when the case runs, which is why the loop takes the cases by
        // non-const reference and uses each one once.
        array value;
        std::string message;
    };
    auto scalar = [](double v) { return mexhost::realscalar(v); };
    auto cvec = [](int n) { return mexhost::complexvector(std::vector<cplx>(n, cplx(1, 1))); };
    auto cmat = [](int m, int n) { return mexhost::complexmatrix(m, n, std::vector<cplx>(m * n, cplx(1, 1))); };
    std::vector<badcase> cases;
    cases.push_back({"negative n1", 0, 1, scalar(-1), "n1 must not be negative"});
    // The sign is judged after rounding: -0.6 becomes -1.
    cases.push_back({"negative n2", 1, 2, scalar(-0.6), "n2 must not be negative"});
    cases.push_back({"negative n3", 1, 8, scalar(-3), "n3 must not be negative"});
    cases.push_back({"NaN n1", 0, 1, scalar(NAN), "n1 must be finite and round to a 32-bit integer"});
    cases.push_back({"infinite pivot", 0, 7, scalar(inf), "pivot must be finite and round to a 32-bit integer"});
    // Rounds to 2147483648, one more than the largest 32-bit signed integer.
    cases.push_back({"huge n2", 1, 2, scalar(2147483647.5), "n2 must be finite and round to a 32-bit integer"});
    cases.push_back(
        {"empty n1", 0, 1, mexhost::realmatrix(0, 1, {}), "n1 must be a full, non-empty numeric or logical scalar"});
    cases.push_back({"char n2", 0, 2, mexhost::classscalar(mxCHAR_CLASS, 'a'),
                     "n2 must be a full, non-empty numeric or logical scalar"});
    cases.push_back({"struct pivot", 0, 7, mexhost::shapedarray(mxSTRUCT_CLASS, 1, 1, false),
                     "pivot must be a full, non-empty numeric or logical scalar"});
    cases.push_back({"cell n3", 1, 8, mexhost::shapedarray(mxCELL_CLASS, 1, 1, false),
                     "n3 must be a full, non-empty numeric or logical scalar"});
    // Complex, so it passes the earlier type check. Its 5 elements are also one too few for mode
    // 0, so the message shows that the class is checked before the length; the int16 B, with 4
    // rows where 5 are needed, shows the same.
    cases.push_back({"single x", 0, 3, mexhost::shapedarray(mxSINGLE_CLASS, 5, 1, true), "x must be of class double"});
    cases.push_back({"int16 B", 1, 6, mexhost::shapedarray(mxINT16_CLASS, 4, 2, true), "B must be of class double"});
    cases.push_back({"short x, mode 0", 0, 3, cvec(5),
                     "x must have at least 6 elements for this mode and these block sizes, not 5"});
    cases.push_back({"short y, mode 0", 0, 4, cvec(5),
                     "y must have at least 6 elements for this mode and these block sizes, not 5"});
    cases.push_back({"short x, mode 1", 1, 3, cvec(3),
                     "x must have at least 4 elements for this mode and these block sizes, not 3"});
    cases.push_back({"short y, mode 1", 1, 4, cvec(4),
                     "y must have at least 5 elements for this mode and these block sizes, not 4"});
    cases.push_back(
        {"few G rows", 0, 5, cmat(5, 2), "G must have at least 6 rows for this mode and these block sizes, not 5"});
    cases.push_back(
        {"few B rows", 1, 6, cmat(4, 2), "B must have at least 5 rows for this mode and these block sizes, not 4"});
    // Enough rows but fewer columns than G. The reverse, a B wider than G, is allowed.
    cases.push_back({"few B columns", 0, 6, cmat(6, 1), "B must have at least as many columns as G (2), not 1"});
    for (badcase &k : cases) {
        callset c(k.mode, 2, 2, 3);  // exactly the sizes needed: mode 0 x, y 6; mode 1 x 4, y 5
        c.in[k.input] = std::move(k.value);
        std::vector<std::vector<cplx>> before;
        for (int i = 3; i <= 6; ++i) before.push_back(mexhost::values(c.in[i].get()));
        mexhost::callresult r = c.call();
        EXPECT_TRUE(refused(r, "selvane:badArgument", k.message)) << k.what;
        EXPECT_EQ(r.leftarrays, 0) << k.what;
        // An empty host log is taken as the sign that no routine was entered.
        EXPECT_EQ(r.log.size(), 0u) << k.what << ": a routine ran";
        for (int i = 3; i <= 6; ++i) EXPECT_EQ(mexhost::values(c.in[i].get()), before[i - 3]) << k.what;
    }
    callset sparse(0, 2, 2, 3);
    // Only the sparse mark is set on an otherwise valid y, so nothing else can cause the refusal.
    mexhost::setsparse(const_cast<mxArray *>(sparse.in[4].get()), true);
    EXPECT_TRUE(refused(sparse.call(), "selvane:badArgument", "y must be a full array, not sparse"));
}

// Coinciding nodes where an entry is needed: both routines raise through the
// host with the identifier, and the call leaves nothing behind.
TEST(Gateway, NullDenominatorIsRaisedWithItsIdentifier)
{
    for (double mode : {0.0, 1.0}) {
        callset c(mode, 2, 2, 3);
        // These point into the callset's own y, so the writes below change what the next call
        // receives. Both parts are copied, because nodes coincide only when real and imaginary
        // parts agree: y_0 goes from -1-2i to x_2 = 12+i.
        double *yre = mxGetPr(c.in[4].get()), *yim = mxGetPi(c.in[4].get());
        yre[0] = mxGetPr(c.in[3].get())[2];  // the node of row n1 (the first middle row in
        yim[0] = mxGetPi(c.in[3].get())[2];  // mode 0) is needed against that of column 0
        mexhost::callresult r = c.call();
        EXPECT_TRUE(refused(r, "selvane:nullDenominator", "Null denominator")) << "mode " << mode;
        EXPECT_EQ(r.leftarrays, 0);
    }
}

TEST(Gateway, LargerArraysThanNeededAreAccepted)
{
    // Three x nodes, three rows of G and B and two columns are needed. x gets a fourth node, G two
    // more rows, and B one more row and one more column.
    callset c(0, 1, 1, 0, 2);
    c.in[3] = mexhost::complexvector(std::vector<cplx>{10, 11, 12, 13});
    c.in[5] = mexhost::complexmatrix(5, 2, std::vector<cplx>(10, cplx(1, 2)));
    c.in[6] = mexhost::complexmatrix(4, 3, std::vector<cplx>(12, cplx(2, 1)));
    mexhost::callresult r = c.call();
    ASSERT_TRUE(r.ok()) << r.error;
    // Position 3 lies past the n1 + 2*n2 = 3 nodes in use, so no interchange can reach it even
    // with pivoting on.
    EXPECT_EQ(mexhost::values(r.outputs[0].get())[3], cplx(13));  // never touched
}

}  // namespace
