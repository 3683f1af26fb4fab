function [z, berr, history] = selvane_solve (x, y, G, B, b, varargin)
%SELVANE_SOLVE Solve a Cauchy-like system C*z = b without forming C.
%   z = selvane_solve(x, y, G, B, b)
%   z = selvane_solve(x, y, G, B, b, steps)
%   [z, berr, history] = selvane_solve(...)
%
%   C is the n-by-n Cauchy-like matrix of nodes x, y (n entries each) and
%   generators G, B (n rows; r = size(G, 2) columns, B at least as many):
%
%       C(i,j) = (G(i,:) * B(j,1:r)') / (x(i) - y(j))
%
%   It is never formed.  b is n-by-k (k right-hand sides, any number: the
%   engine takes them in blocks); z is n-by-k, real when x, y, G, B and b
%   are all real, complex otherwise.
%
%   Method.  Gaussian elimination with partial pivoting on the generators
%   (a generalised Schur algorithm), bordered so that it yields z itself:
%   the working matrix
%
%       [ C   b ]      rows: those of C (nodes x), then those of -I (nodes y)
%       [ -I  0 ]      columns: those of C (nodes y), then b's (node eta)
%
%   has r+k generator columns; eliminating its leading block C leaves
%   C\b in the -I rows and b's columns.  Every entry of C that a step
%   needs is computed from the current generators, and the pivot of each
%   column is the largest |re|+|im| among C's remaining rows.  Every 32
%   steps the row generators in play are made orthonormal (B takes the
%   factor), so that they do not grow; the entries of the -I rows whose
%   node y(i) lies within 1e-2*max|y| of a column's node y(j) are carried
%   as values (at most n of them, the closest), since from the generators
%   they would lose digits as eps*max|y|/|y(i) - y(j)|.  The elimination runs in the compiled engine
%   of selvane, on its vector kernels and threads (SELVANE_KERNEL,
%   SELVANE_NUM_THREADS; every setting gives the same bits), in
%   O(n^2 (r+k)) time and O(n (r+k)) storage.  Before it, the data are
%   scaled by powers of two (exactly): the nodes to a largest |re|+|im|
%   near 1, each generator column and each column of b to a largest entry
%   near 1, so that no well-posed input overflows or underflows on the
%   way; z is scaled back.
%
%   Needs the entries of y distinct and no x(i) equal to any y(j); the
%   entries of x need not be distinct.  Nodes compare as numbers (-0 = +0).
%
%   Iterative refinement, on by default.  After the first solve the
%   engine computes the residual b - C*z from the generators in
%   double-double arithmetic (every product of two doubles exact, every
%   sum compensated, in a fixed order, so that every kernel and thread
%   count gives the same bits), in O(n^2 (r+k)) time, and C*d = residual
%   is solved for a correction, one more elimination each time.  A column
%   is refined again while its backward error at least halves at each
%   step and stays above what the residual can see (see berr), at most
%   steps times (default 10; Inf means 100); each column keeps its best
%   z, and each column's steps are decided by its own backward error.
%   (The columns of b are solved together: the rebalancing of the
%   generators takes all of them, so a column solved alone may differ from
%   the same column solved with others in the last bits.)  steps = 0 (or false) turns refinement off (the
%   residual is still computed once, for berr); true gives the default.
%   A column of b that is zero has the solution zero, with berr 0 and no
%   solve.
%
%   Outputs.  berr (1-by-k) is the normwise backward error of each column
%   of z, max|b - C*z| / (||C||_inf * max|z| + max|b|), from that
%   residual, C being the matrix the generators define exactly.  The
%   residual is itself rounded, by at most u^2 * K * max_i F(i) (u =
%   eps/2, K = 18 r^2 + 150 + 4 (4n+8)^2, F(i) = |b(i)| + sum_j a(i,j)
%   |z(j)|, a(i,j) = sum_t |G(i,t)| |B(j,t)| * |d|_1 / |d|^2, d = x(i) -
%   y(j), the magnitudes of G, B, z, b and |d|_1 taken as |re|+|im|): of
%   order 1e-24 of those magnitudes at n = 1000.
%   berr is never below that floor divided like the residual.  A C formed
%   densely in double differs from the generators' C by its own rounding,
%   so a residual computed with it may show up to about eps more than
%   berr.  history holds berr after the first solve (row 1) and after
%   each refinement step (one row each), so rows(history) is the number
%   of eliminations.  A warning selvane:inaccurate is given when berr
%   exceeds 8*eps in some column: z then solves exactly only a system
%   that far from C*z = b.
%
%   Accuracy.  Normwise backward errors as berr, but with the residual
%   computed in double-double arithmetic from C formed densely, beside
%   Octave's backslash on the same C (n = 1000, y turned by pi/n against
%   x, complex normal generators, b normal random; measured when this was
%   written; octave/test_accuracy.m checks bounds on both):
%                                    r  cond(C)  first    refined (solves)  backslash
%     x, y interlaced on unit circle 2   2e3     4.4e-16  6.8e-18 (3)       3.9e-17
%     y on a circle of radius 1.02   2   2e7     4.9e-16  3.9e-18 (3)       1.9e-17
%     y on a circle of radius 1.2    2   7e19    3.3e-16  3.3e-16 (2)       2.8e-18
%     nodes in four clusters         2   2e14    3.6e-16  3.5e-19 (3)       1.1e-18
%     four clusters, deviation 0.03  4   1e12    2.6e-16  3.1e-18 (3)       1.2e-17
%     generators scaled by 1e200     2   1e3     1.2e-16  3.6e-18 (3)       9.9e-18
%     generators scaled by 1e-200    2   8e2     7.0e-16  7.2e-18 (3)       2.2e-17
%     y(7) 1e-12 from y(3), n = 50   2   6e3     9.2e-17  6.0e-18 (3)       1.2e-17
%     y(7) 1e-15 from y(3), n = 50   2   6e3     3.1e-16  6.5e-18 (3)       1.4e-17
%   (the last two: x on the unit circle, y on the circle of radius 1.2).
%   With columns graded from 1 to 1e-18 (cond 3e19, z up to 1e18) the
%   componentwise backward error max_i |b - C*z|_i / (|C||z| + |b|)_i
%   goes from 5.9e-14 to 1.2e-16 in 3 solves (backslash: 1.5e-15).  With
%   its row generators kept orthonormal and the close entries carried, the
%   elimination's first solve is near eps on these; refinement brings it
%   below, and on a C too ill-conditioned for that (radius 1.2) berr says
%   what was reached.
%
%   Cost.  A residual takes 2.6 to 3.5 times as long as an elimination
%   (one thread, AVX-512, n = 1000 to 4000, r = 2 and 4, k = 1: every
%   entry in double-double), so a call with the default refinement,
%   typically three eliminations and three residuals, takes some 11 to 14
%   times one elimination, and with steps = 0 (one of each) 3.6 to 4.5
%   times.  Forming C and using backslash is backward stable, and faster
%   up to about n = 300: on one thread here (r = 2, one right-hand side,
%   refined) backslash took 0.24 of the time at n = 100, 0.62 at 200, 1.4
%   times at 400, 2.5 times at 800 and 5.4 times at 1600.
%
%   Errors.  Every refusal has an identifier, and its message names this
%   function:
%     selvane:nargin          not five or six inputs
%     selvane:badArgument     an input that is not a full numeric array;
%                             steps not a non-negative integer or logical
%                             scalar; a C too large for the engine's
%                             32-bit indexing (2n (r+1) > 2^31-1)
%     selvane:notFinite       Inf or NaN in an input
%     selvane:sizeMismatch    x, y not vectors of one length n; G, B, b
%                             without n rows; B with fewer columns than G
%     selvane:repeatedNodes   two equal entries of y
%     selvane:equalNodes      some x(i) equal to some y(j)
%     selvane:singular        C is singular: a pivot of the elimination
%                             was exactly zero, or the first solve
%                             overflowed (no threshold depends on the
%                             scale of C)
%   z is never returned with Inf or NaN in it; a correction that
%   overflows is not taken.
%
%   Example:
%       n = 500; r = 3;
%       x = exp(2i*pi*((0:n-1)' + 0.25)/n); y = exp(2i*pi*((0:n-1)' + 0.75)/n);
%       G = complex(randn(n, r), randn(n, r)); B = complex(randn(n, r), randn(n, r));
%       b = randn(n, 2);
%       [z, berr] = selvane_solve(x, y, G, B, b);   % berr about 1e-17
%       C = (G * B') ./ (x - y.');              % only to check
%       norm(C*z - b, inf) / (norm(C, inf) * norm(z, inf) + norm(b, inf))
%
%   See also SELVANE, SELVANE_TOEPLITZ, MLDIVIDE.

  if (nargin < 5 || nargin > 6)
    error ('selvane:nargin', 'selvane_solve: needs five or six inputs: x, y, G, B, b [, steps]');
  end
  steps = 10;
  if (nargin == 6)
    steps = varargin{1};
  end
  [x, y, G, B, b, r, n, k] = checkinputs (x, y, G, B, b);
  steps = checksteps (steps, 'selvane_solve');
  allreal = isreal (x) && isreal (y) && isreal (G) && isreal (B) && isreal (b);
  z = zeros (n, k); berr = zeros (1, k); history = zeros (0, k);
  live = any (b ~= 0, 1);            % a zero column of b has the solution 0, exactly
  if (n == 0 || ~any (live))
    return;
  end

  % Scaled by powers of two, which are exact: the nodes to a largest
  % |re|+|im| near 1, every generator column of G to a largest entry near
  % 1 (B's columns take the factors, so that the largest term of the
  % inner products is near 1 and nothing overflows), and each column of b
  % to a largest entry near 1.  C = 2^e * Cs and b = bs * diag(2^f), so
  % z = Cs \ bs * diag(2^(f - e)); the backward error does not change.
  [x, y, G, B, e] = balance (x, y, G, B);
  f = exponents (max (abs (b(:, live)), [], 1));
  bs = scaled (b(:, live), -f);
  [zs, berr(live), h] = refine (x, y, G, B, bs, steps, allreal);
  z(:, live) = scaled (zs, f - e);
  history = zeros (rows (h), k);
  history(:, live) = h;
  if (allreal)
    z = real (z);
  end
  if (any (berr > 8 * eps))
    warning ('selvane:inaccurate', ...
             ['selvane_solve: backward error %.1e after %d solves: z is the exact solution only ' ...
              'of a system that far from C*z = b (C ill-conditioned or nearly singular)'], ...
             max (berr), rows (history));
  end
end

function [z, berr, history] = refine (x, y, G, B, b, steps, allreal)
  % The first solve, then refinement column by column: a column is solved
  % again on its residual while its backward error halves at each step and
  % is still above what the residual can see; each keeps its best z.
  z = solve (x, y, G, B, b, allreal);
  if (~all (isfinite (z(:))))
    error ('selvane:singular', ['selvane_solve: C is singular to working precision: its condition number is ' ...
           'beyond 1/eps, so that its pivots fell so small that the solution overflowed; ' ...
           'no solution in double precision would mean anything']);
  end
  [res, berr, seen, normC] = residual (x, y, G, B, b, z, []);
  history = berr;
  active = seen;
  for s = 1:steps
    a = find (active);
    if (isempty (a))
      break;
    end
    % Each residual column scaled to a largest entry near 1 for its solve, and the correction back.
    g = exponents (max (abs (res(:, a)), [], 1));
    d = scaled (solve (x, y, G, B, scaled (res(:, a), -g), allreal), g);
    zs = z(:, a) + d;
    failed = ~all (isfinite (zs), 1);          % a correction that overflowed is not taken
    zs(:, failed) = z(:, a(failed));
    [ress, berrs, seens] = residual (x, y, G, B, b(:, a), zs, normC);
    better = berrs < berr(a) & ~failed;
    halved = berrs <= berr(a) / 2 & ~failed;
    keep = a(better);
    z(:, keep) = zs(:, better);
    res(:, keep) = ress(:, better);
    berr(keep) = berrs(better);
    active(a) = halved & seens;
    history(end+1, :) = berr;
  end
end

function z = solve (x, y, G, B, b, allreal)
  z = engine (x, y, G, B, b);
  if (allreal)
    z = real (z);
  end
end

function [res, berr, seen, normC] = residual (x, y, G, B, b, z, normC)
  % b - C*z from the generators in double-double (the engine's residual),
  % and the normwise backward error of each column, max|b - C*z| /
  % (||C||_inf max|z| + max|b|).  The residual's own error is at most its
  % floor, so no smaller residual can be seen: berr is never below the
  % floor divided like it, and seen says where the residual rose above it.
  if (isempty (normC))
    [res, floor, normC] = engine (x, y, G, B, b, z);
  else
    [res, floor] = engine (x, y, G, B, b, z);
  end
  scale = normC * max (abs (z), [], 1) + max (abs (b), [], 1);
  measured = max (abs (res), [], 1) ./ scale;
  level = floor ./ scale;
  seen = measured > level;
  berr = max (measured, level);
  berr(~isfinite (berr)) = Inf;                % a residual that overflowed measures nothing
end

function varargout = engine (varargin)
  % The private engine, its refusals under this function's name.
  try
    [varargout{1:max (nargout, 1)}] = cauchysolve (varargin{:});
  catch err
    message = regexprep (err.message, '^(cauchysolve: *)+', '');
    error (struct ('message', ['selvane_solve: ' message], 'identifier', err.identifier));
  end
end

function a = scaled (a, e)
  % a .* 2.^e, column by column for a row e, in two halves so that no
  % factor overflows where the result does not.
  h = fix (e / 2);
  a = (a .* pow2 (h)) .* pow2 (e - h);
end

function e = exponents (m)
  % The powers of two that bring each positive m near 1 (0 for zeros).
  [~, e] = log2 (m);
  e(m == 0) = 0;
end

function [x, y, G, B, e] = balance (x, y, G, B)
  % C(i,j) = sum_t G(i,t)*conj(B(j,t)) / (x(i) - y(j)) = 2^e * Cs(i,j),
  % Cs with nodes near 1 and generators at most about 1.
  s = exponents (max ([abs(real ([x; y])) + abs(imag ([x; y])); 0]));
  x = scaled (x, -s);
  y = scaled (y, -s);
  g = exponents (max (abs (G), [], 1));
  h = exponents (max (abs (B), [], 1));
  live = any (G ~= 0, 1) & any (B ~= 0, 1);
  if (any (live))
    e = max (g(live) + h(live)) - s;
  else
    e = 0;
  end
  G = scaled (G, -g);
  B = scaled (B, g - s - e);
end

function [x, y, G, B, b, r, n, k] = checkinputs (x, y, G, B, b)
  names = {'x', 'y', 'G', 'B', 'b'};
  args = {x, y, G, B, b};
  for i = 1:5
    a = args{i};
    if (~isnumeric (a) || issparse (a))
      error ('selvane:badArgument', 'selvane_solve: %s must be a full numeric array', names{i});
    end
    a = double (a);
    if (~all (isfinite (a(:))))
      error ('selvane:notFinite', 'selvane_solve: %s must be finite (no Inf or NaN)', names{i});
    end
    args{i} = a;
  end
  [x, y, G, B, b] = args{:};
  if (~isvector (x) && ~isempty (x)) || (~isvector (y) && ~isempty (y))
    error ('selvane:sizeMismatch', 'selvane_solve: x and y must be vectors');
  end
  x = x(:); y = y(:);
  n = numel (x);
  r = size (G, 2);
  k = size (b, 2);
  if (numel (y) ~= n || size (G, 1) ~= n || size (B, 1) ~= n || size (b, 1) ~= n ...
      || ndims (G) > 2 || ndims (B) > 2 || ndims (b) > 2)
    error ('selvane:sizeMismatch', ...
           'selvane_solve: x and y need n entries and G, B, b n rows (numel(x) = %d, numel(y) = %d, rows of G, B, b: %d, %d, %d)', ...
           n, numel (y), size (G, 1), size (B, 1), size (b, 1));
  end
  if (size (B, 2) < r)
    error ('selvane:sizeMismatch', 'selvane_solve: B needs at least as many columns as G (%d), not %d', r, size (B, 2));
  end
  B = B(:, 1:r);
  % Nodes compared as selvane compares them: -0 equals +0.
  yp = [real(y) + 0, imag(y) + 0];
  if (size (unique (yp, 'rows'), 1) < n)
    error ('selvane:repeatedNodes', 'selvane_solve: the entries of y must be distinct');
  end
  if (any (ismember ([real(x) + 0, imag(x) + 0], yp, 'rows')))
    error ('selvane:equalNodes', 'selvane_solve: no x(i) may equal any y(j)');
  end
end

%!function [e, res] = exactberr (A, x, b)
%!  % max|b - A*x| / (||A||_inf max|x| + max|b|) for each column, with
%!  % b - A*x (res) in double-double: right to about 1e-30 of |A|*|x|,
%!  % whatever the solver did.  The solvers' private exact_residual, called
%!  % from its folder: a private function is seen by name only there.
%!  here = cd (fullfile (fileparts (which ("selvane_solve")), "private"));
%!  back = onCleanup (@() cd (here));
%!  [res, e] = exact_residual (A, x, b);
%!endfunction

%!function e = compberr (A, x, b)
%!  % max_i |b - A*x|_i / (|A|*|x| + |b|)_i for each column, the residual
%!  % from exactberr: a measure that large entries of x cannot swamp (a
%!  % wrong small entry shows in the rows where its column of A counts).
%!  [~, res] = exactberr (A, x, b);
%!  e = zeros (1, columns (x));
%!  for j = 1:columns (x)
%!    e(j) = max (abs (res(:, j)) ./ max (abs (A) * abs (x(:, j)) + abs (b(:, j)), realmin));
%!  end
%!endfunction

%!function [x, y, G, B, b] = problem (kind, n, r, k)
%!  cr = @(m, c) complex (randn (m, c), randn (m, c));
%!  t = (0:n-1)';
%!  G = cr (n, r); B = cr (n, r); b = cr (n, k);
%!  x = exp (2i*pi*(t + 0.25)/n); y = exp (2i*pi*(t + 0.75)/n);
%!  switch (kind)
%!    case "circle"        % nodes interlaced on the unit circle
%!    case "random"        % random complex nodes
%!      x = cr (n, 1); y = cr (n, 1);
%!    case "real"          % everything real: so is z
%!      x = t + 0.5; y = t(randperm (n)) + 0.1 * rand (n, 1);
%!      G = real (G); B = real (B); b = real (b);
%!    case "concentric"    % y on a circle of radius 1.2 turned by pi/n: cond 1e9 at n = 200
%!      y = 1.2 * exp (2i*pi*(t + 0.5)/n);
%!    case "nearcircle"    % the same at radius 1.02
%!      y = 1.02 * exp (2i*pi*(t + 0.5)/n);
%!    case "clustered"     % x and y in four small clusters, apart from each other
%!      centre = exp (0.5i*pi*mod (t, 4));
%!      x = centre + 0.01 * cr (n, 1); y = centre + 0.01 * cr (n, 1);
%!    case "graded"        % the columns of C graded from 1 down to 1e-18
%!      B = B .* 10 .^ (-18 * t / max (n - 1, 1));
%!    case "zerodiag"      % C(i,i) = 0: no leading minor is safe without pivoting
%!      for i = 1:n
%!        G(i, :) -= (G(i, :) * B(i, :)') / (B(i, :) * B(i, :)') * B(i, :);
%!      end
%!    case "repeatedx"     % x(1) = x(2): rows differ only by their generators
%!      x(2) = x(1);
%!    case "neardiag"      % x(i) close to y(i), far from 0: a dominant diagonal
%!      x = 1000 * exp (2i*pi*t/n); y = x .* (1 + 1e-7 * exp (1i * randn (n, 1)));
%!    case "huge"          % C and b scaled by 2^664 (about 1e200)
%!      G *= 2^332; B *= 2^332; b *= 2^664;
%!    case "tiny"          % and by 2^-664
%!      G *= 2^-332; B *= 2^-332; b *= 2^-664;
%!  end
%!endfunction

%!test
%! % Against the same systems formed densely and solved by backslash, with
%! % the residual computed exactly: refined by default, the normwise
%! % backward error within a few times backslash's and at eps's level,
%! % and the componentwise one (which z's large entries cannot swamp, as
%! % in the graded case) at eps's level too; graded and scaled data solved
%! % as it is, real results for real data.
%! randn ("state", 7); rand ("state", 7);
%! cases = {        % kind, n, r, k
%!   "circle",      1, 1, 1
%!   "circle",      2, 2, 3
%!   "circle",    150, 5, 4
%!   "random",     60, 3, 2
%!   "real",       40, 1, 1
%!   "real",       90, 4, 2
%!   "concentric", 200, 2, 1
%!   "nearcircle", 200, 2, 2
%!   "clustered",  120, 2, 1
%!   "graded",     100, 2, 1
%!   "zerodiag",    80, 3, 1
%!   "repeatedx",   30, 2, 2
%!   "neardiag",   100, 2, 1
%!   "huge",        50, 2, 1
%!   "tiny",        50, 2, 1
%! };
%! for c = cases'
%!   [kind, n, r, k] = c{:};
%!   [x, y, G, B, b] = problem (kind, n, r, k);
%!   C = (G * B') ./ (x - y.');
%!   z = selvane_solve (x, y, G, B, b);
%!   assert (size (z), [n, k]);
%!   assert (isreal (z), strcmp (kind, "real"));
%!   e = exactberr (C, z, b);
%!   want = max (2 * exactberr (C, C \ b, b), eps / 2);
%!   assert (all (e <= want), "%s, n = %d: backward error %g, backslash's %g", kind, n, max (e), max (want));
%!   ec = compberr (C, z, b);
%!   assert (all (ec <= 2 * eps), "%s, n = %d: componentwise backward error %g", kind, n, max (ec));
%! end

%!test
%! % Empty systems, b with more columns than C has rows, and zero columns
%! % of b, whose solutions are exactly zero.
%! assert (size (selvane_solve (zeros (0, 1), zeros (0, 1), zeros (0, 2), zeros (0, 2), zeros (0, 3))), [0 3]);
%! [x, y, G, B] = problem ("circle", 4, 2, 1);
%! assert (size (selvane_solve (x, y, G, B, zeros (4, 0))), [4 0]);
%! b = complex (randn (4, 6), randn (4, 6));
%! b(:, 3) = 0;
%! z = selvane_solve (x, y, G, B, b);
%! assert (z(:, 3), zeros (4, 1));
%! assert (exactberr ((G * B') ./ (x - y.'), z, b) < 4 * eps);
%! assert (selvane_solve (x, y, G, B, zeros (4, 2)), zeros (4, 2));

%!test
%! % Every refusal, with its identifier.  A singular C whose elimination
%! % meets a zero pivot, first or later, yields no z.
%! [x, y, G, B, b] = problem ("circle", 5, 2, 1);
%! bad = @(i, v) subsasgn ({x, y, G, B, b}, substruct ("{}", {i}), v);
%! zerorow = G; zerorow(3, :) = 0;     % row 3 and column 4 of C are zero:
%! zerocol = B; zerocol(4, :) = 0;     % elimination meets an exact zero pivot
%! cases = {
%!   "selvane:nargin",        {x, y, G, B}
%!   "selvane:nargin",        {x, y, G, B, b, 1, 1}
%!   "selvane:badArgument",   {x, y, G, B, b, -1}
%!   "selvane:badArgument",   {x, y, G, B, b, 1.5}
%!   "selvane:badArgument",   {x, y, G, B, b, [1 2]}
%!   "selvane:badArgument",   bad(5, "abcde")
%!   "selvane:badArgument",   bad(3, sparse (real (G)))
%!   "selvane:notFinite",     bad(5, [b(1:4); NaN])
%!   "selvane:notFinite",     bad(4, [B(1:4, :); Inf, 1])
%!   "selvane:singular",      bad(1, [x(1:4); 1e308])   % nodes 300 orders apart
%!   "selvane:sizeMismatch",  bad(2, y(1:4))
%!   "selvane:sizeMismatch",  bad(5, b(1:4))
%!   "selvane:sizeMismatch",  bad(4, B(:, 1))
%!   "selvane:sizeMismatch",  bad(1, [x, x])
%!   "selvane:repeatedNodes", bad(2, [y(1:4); y(2)])
%!   "selvane:repeatedNodes", bad(2, [0; -0; y(3:5)])
%!   "selvane:equalNodes",    bad(1, [x(1:4); y(3)])
%!   "selvane:singular",      bad(3, zerorow)
%!   "selvane:singular",      bad(4, zerocol)
%!   "selvane:singular",      bad(3, zeros (5, 2))
%! };
%! for i = 1:rows (cases)
%!   [id, args] = cases{i, :};
%!   try
%!     selvane_solve (args{:});
%!     err = struct ("identifier", "(none)");
%!   catch err
%!   end
%!   assert (strcmp (err.identifier, id), "case %d: %s, expected %s", i, err.identifier, id);
%!   % The user's function named once, the private engine never.
%!   assert (strncmp (err.message, "selvane_solve: ", 15) && isempty (strfind (err.message(16:end), "selvane_solve")) ...
%!           && isempty (strfind (err.message, "cauchysolve")), "case %d: %s", i, err.message);
%! end

%!function [x, y, G, B, b] = nearsingular (n, k, d)
%!  % The Cauchy-like form F*T*D*inv(F) of a complex random Toeplitz T less
%!  % one of its eigenvalues moved by d*||T||_1 (as selvane_toeplitz forms
%!  % it: nodes on the unit circle, two generator columns from FFTs): the
%!  % first solve's error grows as d shrinks, and refinement recovers it.
%!  randn ("state", 3);
%!  c = complex (randn (n, 1), randn (n, 1)); r = complex (randn (n, 1), randn (n, 1));
%!  r(1) = c(1);
%!  T = toeplitz (c, r);
%!  ev = eig (T);
%!  c(1) = c(1) - (ev(1) + d * norm (T, 1)); r(1) = c(1);
%!  j = (0:n-1)';
%!  theta = exp (1i*pi*j/n);
%!  x = exp (-2i*pi*j/n); y = exp (-1i*pi*(2*j + 1)/n);
%!  first = [c(n:-1:2) - r(2:n); 2 * c(1)];
%!  last = [0; r(n:-1:2) + c(2:n)];
%!  G = [ones(n, 1), fft(last)];
%!  B = [fft(conj(theta .* first)) / n, conj(theta(n)) * exp(-2i*pi*(n-1)*j/n) / n];
%!  b = complex (randn (n, k), randn (n, k));
%!endfunction

%!test
%! % Refinement: on by default and for steps = true, off for 0 and false,
%! % at most steps more solves (Inf: up to 100).  Per column, in history:
%! % never worse after a step (a worse z is not kept), another step only
%! % after one that halved the error, and the returned z's exact backward
%! % error no worse than the first solve's; columns refine on their own
%! % (a column alone reaches the same level), across blocks of n columns.
%! warning ("off", "selvane:inaccurate", "local");
%! n = 30;
%! [x, y, G, B, b] = nearsingular (n, 6, 1e-12);
%! b(:, 2) = b(:, 2) * 1e-3 + 2;                  % columns of different needs
%! C = (G * B') ./ (x - y.');
%! z0 = selvane_solve (x, y, G, B, b, 0);
%! e0 = exactberr (C, z0, b);
%! cases = {       % steps, most solves
%!   0,     1
%!   false, 1
%!   1,     2
%!   2,     3
%!   true,  11
%!   Inf,   101
%! };
%! for i = 1:rows (cases)
%!   [steps, most] = cases{i, :};
%!   [z, berr, h] = selvane_solve (x, y, G, B, b, steps);
%!   assert (rows (h) >= 1 && rows (h) <= most, "steps %g: %d solves", steps, rows (h));
%!   assert (all (all (diff (h, 1, 1) <= 0)), "steps %g: a step made berr worse", steps);
%!   % Every column takes part in the first step; a column takes part in
%!   % the next step only after one that halved its error: so the solves
%!   % end one step after the last that halved some column's, or at the cap.
%!   halving = [1; 1 + find(any (h(2:end, :) <= h(1:end-1, :) / 2, 2))];
%!   assert (rows (h) == min (most, halving(end) + 1), "steps %g: %d solves against the halving rule", steps, rows (h));
%!   assert (all (exactberr (C, z, b) <= max (e0, eps)), "steps %g: worse than the first solve", steps);
%!   if (most == 1)
%!     assert (isequal (z, z0));
%!   end
%! end
%! % Each column improves on a step only when the step before at least
%! % halved its error (or it is the first refinement).
%! [~, ~, h] = selvane_solve (x, y, G, B, b);
%! improved = [false(2, columns (h)); h(3:end, :) < h(2:end-1, :)];
%! halved = [false(2, columns (h)); h(2:end-1, :) <= h(1:end-2, :) / 2];
%! assert (all (halved(improved)), "a column improved after a step that did not halve it");
%! % Refined, every column reaches eps's level though the first solve is far off.
%! [z, berr, h] = selvane_solve (x, y, G, B, b);
%! assert (max (e0) > 1e-8 && all (exactberr (C, z, b) <= eps / 4), "refined %g from %g", max (exactberr (C, z, b)), max (e0));
%! assert (rows (h) >= 3);
%! % Columns alone: the same level of error (the bits may differ, since the
%! % rebalancing takes every column).  With 2n + 6 columns the engine takes blocks of n.
%! bb = [b, complex(randn (n, 2*n), randn (n, 2*n))];
%! [zz, bz, hz] = selvane_solve (x, y, G, B, bb);
%! for l = [1:6, n+1, 2*n+6]
%!   [zl, bl, hl] = selvane_solve (x, y, G, B, bb(:, l));
%!   e = exactberr (C, [zl, zz(:, l)], [bb(:, l), bb(:, l)]);
%!   assert (all (e <= eps / 4) && bl <= eps / 4 && bz(l) <= eps / 4, "column %d: %g alone, %g with the others", l, e(1), e(2));
%!   assert (all (hz(rows (hl):end, l) <= hl(end) * 4) && all (hl(end) <= hz(end, l) * 4));
%! end

%!test
%! % selvane:inaccurate fires exactly when some berr exceeds 8*eps: cases
%! % just below and just above the line (first solves of systems a
%! % distance d from singular), far above it and refined far below it; berr is then within a
%! % factor 2 of the exact backward error.
%! cases = {       % d, steps, lowest and highest berr/eps the case is for
%!   7e-5,  0,  4,   8
%!   5e-5,  0,  8,   32
%!   1e-9,  0,  1e5, Inf
%!   1e-9,  10, 0,   1
%! };
%! for i = 1:rows (cases)
%!   [d, steps, lo, hi] = cases{i, :};
%!   [x, y, G, B, b] = nearsingular (30, 1, d);
%!   lastwarn ("", "");
%!   warning ("on", "selvane:inaccurate", "local");
%!   evalc ("[z, berr] = selvane_solve (x, y, G, B, b, steps);");   % the warning caught, not shown
%!   [~, id] = lastwarn ();
%!   assert (berr / eps > lo && berr / eps <= hi, "case %d: berr %g eps", i, berr / eps);
%!   assert (strcmp (id, "selvane:inaccurate"), berr > 8 * eps);
%!   e = exactberr ((G * B') ./ (x - y.'), z, b);
%!   assert (berr <= 2 * e + eps / 8 && e <= 2 * berr + eps / 8, "case %d: berr %g, exact %g", i, berr, e);
%! end

%!test
%! % berr is never below the residual's own rounding floor: an exact
%! % solution (C = -2, b = 3, z = -1.5) has a zero residual, and berr is
%! % that floor (of order 1e-29), not zero; nothing is refined.
%! [z, berr, h] = selvane_solve (0, 1, 2, 1, 3);
%! assert (z, -1.5);
%! assert (berr > 0 && berr < 1e-27, "berr %g", berr);
%! assert (rows (h), 1);
%! [z, berr, h] = selvane_solve ([0; 2], [1; 3], [2; 1], [1; 1], [0; 0]);
%! assert (z, [0; 0]); assert (berr, 0); assert (size (h), [0 1]);

%!test
%! % Data of any finite scale is solved as it is: scaling the nodes, the
%! % generators or b by powers of two, into subnormal b and towards
%! % realmax, gives the unscaled z times the power of two, bit for bit,
%! % and the same berr.
%! n = 40;
%! [x, y, G, B] = problem ("circle", n, 2, 1);
%! b = complex (round (64 * randn (n, 1)), round (64 * randn (n, 1)));
%! [z, berr] = selvane_solve (x, y, G, B, b);
%! cases = {       % factors of x and y, G, B, b; the factor of z
%!   1,       2^1000,  2^-990, 1,       2^-10
%!   2^-1000, 1,       1,      1,       2^-1000
%!   2^1000,  1,       1,      1,       2^1000
%!   1,       1,       1,      2^-1074, 2^-1074
%!   1,       2^-8,    1,      2^1015,  2^1023
%!   2^-600,  2^-500,  2^-500, 2^-1060, 2^-660
%! };
%! for i = 1:rows (cases)
%!   [fn, fg, fb, fr, fz] = cases{i, :};
%!   [zs, bs] = selvane_solve (fn * x, fn * y, fg * G, fb * B, fr * b);
%!   assert (isequal (zs, z * fz) && isequal (bs, berr), "case %d", i);
%! end
