%SELVANE Structured Gaussian elimination on complex Cauchy-like matrices.
%   [x, y, G, B, flag] = selvane(mode, n1, n2, x, y, G, B, pivot [, n3])
%
%   The matrix is never formed.  It is given by node vectors x, y and
%   generator matrices G, B (r = size(G, 2) columns):
%
%       C(i,j) = (G(i,1:r) * B(j,1:r)') / (x(i) - y(j))
%
%   selvane eliminates a leading block of such a matrix by updating the
%   generators, and returns new x, y, G, B whose trailing rows generate the
%   Schur complement of that block.  The inputs are not changed; all results
%   are in the outputs.  x, y, G and B must be full complex double arrays;
%   B needs at least as many columns as G.
%
%   mode = 1: the matrix has n1+n2 rows and n1+n3 columns, and its leading
%   n1-by-n1 block is -I (never evaluated; its nodes and generators must
%   agree with it).  The block is eliminated without pivoting:
%   x(n1+1:n1+n2), y(n1+1:n1+n3), G(n1+1:n1+n2,:) and B(n1+1:n1+n3,:)
%   generate C22 + C21*C12.  Needs numel(x) and rows of G >= n1+n2,
%   numel(y) and rows of B >= n1+n3.  pivot is read but not used.
%
%   mode = 0: the working matrix has n1+2*n2 rows (top n1, middle n2,
%   bottom n2) and 2*n1+n2 columns (left n1, centre n2, right n1):
%
%                 left   centre               right
%       top       I      generators           0
%       middle    gen.   gen., zero diagonal  gen.
%       bottom    0      0 | 1 | generators   gen.
%
%   (bottom row j: zeros left of centre column j, 1 in it, generator entries
%   right of it).  Its leading (n1+n2)-by-(n1+n2) block is eliminated, with
%   row interchanges when pivot is nonzero (a middle row replaces the unit
%   pivot, or the current middle row, when its |real|+|imag| is strictly
%   larger; bottom rows never move).  x(n1+n2+1:n1+2*n2), y(n1+n2+1:2*n1+n2),
%   G(n1+n2+1:n1+2*n2,:) and B(n1+n2+1:2*n1+n2,:) then generate the n2-by-n1
%   Schur complement.  Needs numel(x) and rows of G >= n1+2*n2, numel(y)
%   and rows of B >= 2*n1+n2.
%
%   Outputs: the updated copies of x, y, G and B, and flag, a real double:
%   0 after a complete elimination (always 0 in mode 1); 1 when, in mode 0,
%   a pivot of the centre columns fell below eps times the largest earlier
%   pivot of the centre columns (magnitudes |real|+|imag|) -- the outputs
%   then hold the elimination up to that step.  Exactly five outputs must
%   be requested.
%
%   What the stop does not catch.  It compares each pivot of the centre
%   columns with the largest earlier one, so the first of them is never
%   tested, a NaN pivot never stops the elimination, and a zero pivot stops
%   it only when an earlier one was nonzero.  A zero or NaN pivot that
%   passes, the first pivot of the centre columns included, raises no flag
%   and no error: the outputs then hold Inf or NaN.  Check them with
%   all(isfinite(...)) where that can happen.  Entries and pivots are
%   divided as a*conj(d)/(real(d)^2+imag(d)^2): node differences x(i)-y(j),
%   and pivots, far outside about 1e-150 to 1e150 in magnitude overflow or
%   underflow there, again without a message.  Only exactly equal nodes
%   raise "Null denominator".
%
%   Larger arrays than needed are accepted.  Entries of x and y and rows of
%   G and B beyond the ones the mode needs are never touched.  Columns of B
%   past the r columns of G take no part in any entry: mode 1 leaves them as
%   they are, while mode 0 updates them like the other columns, in every row
%   of B that it updates.
%
%   Scalars (mode, n1, n2, pivot, n3) are numeric or logical; the real part
%   of the first element is rounded to the nearest integer (halfway away
%   from zero).  n3 is needed, and read, only in mode 1.
%
%   Errors.  Every refusal has an identifier, so that a caller can catch it
%   by err.identifier; the call changes nothing of the caller's.
%     selvane:nargin           "Wrong number of input arguments" (fewer than
%                              eight inputs, or mode 1 without n3)
%     selvane:nargout          "Wrong number of output arguments" (not five)
%     selvane:notComplex       "Wrong type of input arguments" (x, y, G or B
%                              not complex)
%     selvane:badMode          "First arguments is wrong" (mode neither 0
%                              nor 1)
%     selvane:nullDenominator  "Null denominator" (an entry needed where
%                              x(i) == y(j))
%     selvane:badArgument      a message naming the argument: negative, not
%                              finite, not a readable scalar, of the wrong
%                              class, sparse, too small or too large
%
%   Environment, read at every call.  SELVANE_KERNEL = scalar | sse2 | avx2
%   | avx512 | auto (the default) chooses the arithmetic kernel; every one
%   gives the same bits.  Any other value means auto (the widest the CPU
%   runs: AVX-512, else AVX2, else SSE2), and avx2 or avx512 on a CPU
%   without it runs the widest there is.  SELVANE_NUM_THREADS = N,
%   a positive count in decimal digits, sets the number of threads at every
%   size, up to the CPUs the process may use (a larger N means all of them),
%   on every kernel but scalar: the scalar kernel is the reference and
%   always runs on one thread.
%   Unset, empty or not such a count (0, -2, ' 4', '4x'), it is ignored and
%   selvane uses its default count: one thread for small calls, and above
%   that as many as pay for the work, up to the CPUs that other programs
%   leave free.  In mode 0, whose threads meet at every step, a call on the
%   default count first times some steps on one thread and goes back to one
%   thread if its team turns out slower.  The threads are kept between
%   calls, asleep, and stopped when the module is cleared.
%
%   Example (mode 1, the leading 2-by-2 block is -I):
%       n1 = 2; n2 = 3; n3 = 2; r = 2;
%       t = exp(2i*pi*(0:n1+n2+n3-1)'/(n1+n2+n3));
%       x = t(1:n1+n2); y = [t(1:n1); t(n1+n2+1:end)];
%       G = complex(randn(n1+n2, r), randn(n1+n2, r)); G(1:n1,2) = 0;
%       B = complex(randn(n1+n3, r), randn(n1+n3, r)); B(1:n1,1) = 0;
%       [x1, y1, G1, B1, flag] = selvane(1, n1, n2, x, y, G, B, 0, n3);
%       S = (G1(n1+1:end,:) * B1(n1+1:end,:)') ./ (x1(n1+1:end) - y1(n1+1:end).');
%
%   Catching an error by its identifier:
%       try
%         [x1, y1, G1, B1, flag] = selvane(1, n1, n2, x, y, G, B, 0, n3);
%       catch err
%         if (strcmp(err.identifier, 'selvane:nullDenominator'))
%           % move the nodes apart and try again
%         else
%           rethrow(err);
%         end
%       end
%
%   See also SELVANE_SOLVE, SELVANE_TOEPLITZ, LU, MLDIVIDE.

%!demo
%! % Mode 1 on a matrix of 1200 rows and columns: the Schur complement from
%! % the returned generators beside C22 + C21*C12 formed densely.
%! n1 = 400; n2 = 400; n3 = 400; r = 4;
%! t = exp (2i * pi * (0:n1+n2+n3-1)' / (n1+n2+n3));
%! s = t(1:3:end); a = t(2:3:end); b = t(3:3:end);   % interleaved groups
%! x = [s; a]; y = [s; b];                           % x(i) = y(i) in the -I block
%! G = complex (randn (n1+n2, r), randn (n1+n2, r)); G(1:n1, r/2+1:r) = 0;
%! B = complex (randn (n1+n3, r), randn (n1+n3, r)); B(1:n1, 1:r/2) = 0;
%! tic; [x1, y1, G1, B1, flag] = selvane (1, n1, n2, x, y, G, B, 0, n3); ts = toc;
%! k = n1+1:n1+n2; l = n1+1:n1+n3; lead = 1:n1;
%! S = (G1(k, :) * B1(l, :)') ./ (x1(k) - y1(l).');
%! tic;
%! C = (G * B') ./ (x - y.');
%! D = C(k, l) + C(k, lead) * C(lead, l);
%! td = toc;
%! printf ("relative difference %.1e; selvane %.3f s, dense %.3f s\n", norm (S - D, "fro") / norm (D, "fro"), ts, td);

%!function C = cauchyblock (x, y, G, B)
%!  % The matrix that nodes and generators describe, where the nodes differ.
%!  r = columns (G);
%!  C = (G * B(:, 1:r)') ./ (x(:) - y(:).');
%!endfunction

%!function s = bits (varargin)
%!  % The exact contents of arrays, in fresh storage: a write into an input
%!  % shows even where Octave shares the storage of copies.
%!  s = cellfun (@(a) [num2hex(real (a(:))); num2hex(imag (a(:)))], varargin, "UniformOutput", false);
%!endfunction

%!function [x, y, G, B, M] = mode0data (n1, n2)
%!  % A mode-0 call whose generators agree with the fixed blocks of the
%!  % working matrix M (identity, zeros, zero middle diagonal, unit bottom
%!  % entries): G and B columns 1, 2, 3 split top, left and bottom rows
%!  % apart, and middle row k of G is orthogonal to centre row k of B.
%!  top = 1:n1; mid = n1+(1:n2); bot = n1+n2+(1:n2);
%!  left = 1:n1; cen = n1+(1:n2); right = n1+n2+(1:n1);
%!  cr = @(m, n) complex (randn (m, n), randn (m, n));
%!  z = exp (2i * pi * ((0:2*n1+2*n2-1)' + 0.1 * rand (2*n1+2*n2, 1)) / (2*n1+2*n2));
%!  z = z(randperm (numel (z)));
%!  x = [z(1:n1); z(n1+n2+(1:n2)); z(n1+(1:n2))];
%!  y = [z(1:n1); z(n1+(1:n2)); z(n1+2*n2+(1:n1))];
%!  G = zeros (n1 + 2*n2, 3); B = zeros (2*n1 + n2, 3);
%!  G(top, 1) = cr (n1, 1); G(mid, :) = cr (n2, 3); G(bot, 3) = cr (n2, 1);
%!  B(left, 2) = cr (n1, 1); B(cen, 1:2) = cr (n2, 2); B(right, 2:3) = cr (n1, 2);
%!  for k = 1:n2
%!    b = B(cen(k), :);
%!    G(mid(k), :) -= (G(mid(k), :) * b') / (b * b') * b;
%!  end
%!  G = complex (G); B = complex (B);
%!  M = cauchyblock (x, y, G, B);
%!  M(top, left) = eye (n1); M(top, right) = 0; M(bot, left) = 0;
%!  M(sub2ind (size (M), mid, cen)) = 0;
%!  M(bot, cen) = eye (n2);
%!endfunction

%!shared n1, n2, x, y, G, B, M
%! randn ("state", 2); rand ("state", 2);
%! n1 = 4; n2 = 5;
%! [x, y, G, B, M] = mode0data (n1, n2);

%!test
%! % Mode 0, with and without row interchanges, against the dense LU route
%! % M22 - M21*(M11\M12); the inputs keep their bits.
%! lead = 1:n1+n2; bot = n1+n2+(1:n2); right = n1+n2+(1:n1);
%! S = M(bot, right) - M(bot, lead) * (M(lead, lead) \ M(lead, right));
%! before = bits (x, y, G, B);
%! for pivot = [1 0]
%!   [x1, y1, G1, B1, flag] = selvane (0, n1, n2, x, y, G, B, pivot);
%!   assert (flag, 0);
%!   R = cauchyblock (x1(bot), y1(right), G1(bot, :), B1(right, :));
%!   assert (norm (R - S, "fro") < 1e-12 * norm (S, "fro"));
%!   assert (y1, y);
%!   assert (x1(bot), x(bot));
%! end
%! assert (bits (x, y, G, B), before);

%!test
%! % Mode 1 against the dense C22 + C21*C12; the leading rows, the nodes and
%! % the columns of B past r come back unchanged, and so do the inputs.
%! n1 = 3; n2 = 4; n3 = 5; r = 2;
%! z = exp (2i * pi * (0:n1+n2+n3-1)' / (n1+n2+n3));
%! x = z(1:n1+n2); y = [z(1:n1); z(n1+n2+1:end)];
%! G = complex (randn (n1+n2, r), randn (n1+n2, r)); G(1:n1, 2) = 0;
%! B = complex (randn (n1+n3, r+1), randn (n1+n3, r+1)); B(1:n1, 1) = 0;
%! k = n1+1:n1+n2; l = n1+1:n1+n3; lead = 1:n1;
%! S = cauchyblock (x(k), y(l), G(k, :), B(l, :)) ...
%!     + cauchyblock (x(k), y(lead), G(k, :), B(lead, :)) * cauchyblock (x(lead), y(l), G(lead, :), B(l, :));
%! before = bits (x, y, G, B);
%! [x1, y1, G1, B1, flag] = selvane (1, n1, n2, x, y, G, B, 0, n3);
%! assert (flag, 0);
%! R = cauchyblock (x1(k), y1(l), G1(k, :), B1(l, :));
%! assert (norm (R - S, "fro") < 1e-12 * norm (S, "fro"));
%! assert ({x1, y1, G1(lead, :), B1(lead, :), B1(:, r+1)}, {x, y, G(lead, :), B(lead, :), B(:, r+1)});
%! assert (bits (x, y, G, B), before);

%!test
%! % The worked example of mode 1, n1 = n2 = n3 = 1 with real values: the
%! % column entry C(1,0) = 1 and the row entry C(0,1) = -1/3, formed as
%! % (1*(-3))*(1/9), update the second rows of G and B, exactly.
%! [~, ~, G, B, ~] = selvane (1, 1, 1, complex ([0; 2]), complex ([1; 3]), complex ([1; 1]), complex ([1; 1]), 0, 1);
%! assert ([real(G), imag(G)], [1 0; 2 0]);
%! assert ([real(B), imag(B)], [1 0; 1 + (1*(-3))*(1/9), 0]);

%!test
%! % The small-pivot stop.  n1 = 1, n2 = 2, r = 1, with the top row of G
%! % zero: the centre block of the middle rows stays [0 a; b 0], with
%! % a = 1e-20/(1-12) and b = 9/(2-11) = -1.  With interchanges b is the
%! % first pivot and a the second, which stops: flag 1, the interchange of
%! % the first step made.  Without them the first pivot is 0, which no test
%! % catches: flag 0, and NaN in the outputs.
%! x = complex ([0; 1; 2; 3; 4]); y = complex ([10; 11; 12; 13]);
%! G = complex ([0; 1e-20; 9; 1; 1]); B = complex ([0.1; 1; 1; 1]);
%! [x1, y1, G1, B1, flag] = selvane (0, 1, 2, x, y, G, B, 1);
%! assert (flag, 1);
%! assert (x1([2 3]), x([3 2]));
%! [x1, y1, G1, B1, flag] = selvane (0, 1, 2, x, y, G, B, 0);
%! assert (flag, 0);
%! assert (any (isnan (G1(:))));
%! G = complex ([0; 1; 9; 1; 1]);  % a no longer small: no stop
%! [x1, y1, G1, B1, flag] = selvane (0, 1, 2, x, y, G, B, 1);
%! assert (flag, 0);
%! assert (all (isfinite ([G1(:); B1(:)])));

%!test
%! % Every kind of refusal: its identifier and its message, which Octave
%! % shows after the name of the module.  Nothing of the caller's changes.
%! z = [1; 2; 3] + 1i;
%! a = {1, 1, 1, z, -z, z, z, 0, 1};        % a good mode-1 call
%! with = @(i, v) [a(1:i-1), {v}, a(i+1:end)];
%! cases = {
%!   "selvane:nargin",          "Wrong number of input arguments",  5, a(1:7)
%!   "selvane:nargin",          "Wrong number of input arguments",  5, a(1:8)
%!   "selvane:nargout",         "Wrong number of output arguments", 4, a
%!   "selvane:notComplex",      "Wrong type of input arguments",    5, with(7, real (z))
%!   "selvane:badMode",         "First arguments is wrong",         5, with(1, 2)
%!   "selvane:nullDenominator", "Null denominator",                 5, with(5, [2; -2; -3] + 1i)
%!   "selvane:badArgument",     "n1 must not be negative",          5, with(2, -1)
%!   "selvane:badArgument",     "pivot must be finite and round to a 32-bit integer", 5, with(8, NaN)
%!   "selvane:badArgument",     "y must be of class double",        5, with(5, single (z))
%!   "selvane:badArgument",     "y must have at least 4 elements for this mode and these block sizes, not 3", 5, with(9, 3)
%! };
%! before = bits (z);
%! out = cell (1, 5);
%! [out{:}] = selvane (a{:});
%! assert (out{5}, 0);
%! for c = cases'
%!   [id, text, nout, args] = c{:};
%!   out = cell (1, nout);
%!   try
%!     [out{:}] = selvane (args{:});
%!     err = [];
%!   catch err
%!   end
%!   assert (! isempty (err), "no error, expected %s", id);
%!   assert (err.identifier, id);
%!   assert (err.message, ["selvane: " text]);
%! end
%! assert (bits (z), before);
