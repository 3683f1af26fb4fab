function z = selvane_solve (x, y, G, B, b)
%SELVANE_SOLVE Solve a Cauchy-like system C*z = b without forming C.
%   z = selvane_solve(x, y, G, B, b)
%
%   C is the n-by-n Cauchy-like matrix of nodes x, y (n entries each) and
%   generators G, B (n rows; r = size(G, 2) columns, B at least as many):
%
%       C(i,j) = (G(i,:) * B(j,1:r)') / (x(i) - y(j))
%
%   It is never formed.  b is n-by-k (k right-hand sides); z is n-by-k.
%   z is real when x, y, G, B and b are all real, complex otherwise.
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
%   Accuracy.  Normwise backward error ||C*z - b|| / (||C|| ||z|| + ||b||)
%   (infinity norms), with the residual C*z - b computed in double-double
%   arithmetic from C formed densely, beside Octave's backslash on the same
%   C (r = 2, complex normal generators; measured when this was written):
%                                          cond(C)   selvane   backslash
%     x, y interlaced on the unit circle    1e4     4.4e-16    3.9e-17
%     y on a circle of radius 1.02          8e6     4.9e-16    1.9e-17
%     y on a circle of radius 1.2           1e19    3.3e-16    2.8e-18
%     nodes in four tight clusters          2e17    3.6e-16    1.1e-18
%     columns graded from 1 to 1e-18        3e19    2.7e-32    6.7e-34
%     generators scaled by 1e200            1e4     2.2e-16    1.6e-17
%     generators scaled by 1e-200           1e4     1.8e-16    2.8e-17
%   (n = 1000; y turned by pi/n against x; octave/test_accuracy.m).  Two
%   column nodes 1e-12 or 1e-15 apart (n = 50) give 2.0e-16 and 1.0e-16.
%   The elimination on the generators is not backward stable in general,
%   so on hard problems its error can exceed backslash's;
%   SELVANE_TOEPLITZ refines by FFT residuals.  Forming C and using backslash is faster up to about
%   n = 200 (on one thread here: 0.35 of the time at n = 100, 1.1 times
%   at n = 200, 17 times at n = 1000), and more accurate.
%
%   Errors.  Every refusal has an identifier:
%     selvane:nargin          not five inputs
%     selvane:badArgument     an input that is not a full numeric array
%     selvane:notFinite       Inf or NaN in an input
%     selvane:sizeMismatch    x, y not vectors of one length n; G, B, b
%                             without n rows; B with fewer columns than G
%     selvane:repeatedNodes   two equal entries of y
%     selvane:equalNodes      some x(i) equal to some y(j)
%     selvane:singular        C is singular: a pivot of the elimination
%                             was exactly zero, or the elimination
%                             overflowed (no threshold depends on the
%                             scale of C)
%   z is never returned with Inf or NaN in it.  A nearly singular C gives
%   a finite z; only its residual can tell how good it is.
%
%   Example:
%       n = 500; r = 3;
%       x = exp(2i*pi*((0:n-1)' + 0.25)/n); y = exp(2i*pi*((0:n-1)' + 0.75)/n);
%       G = complex(randn(n, r), randn(n, r)); B = complex(randn(n, r), randn(n, r));
%       b = randn(n, 2);
%       z = selvane_solve(x, y, G, B, b);
%       C = (G * B') ./ (x - y.');              % only to check
%       norm(C*z - b, inf) / (norm(C, inf) * norm(z, inf) + norm(b, inf))
%
%   See also SELVANE, SELVANE_TOEPLITZ, MLDIVIDE.

  if (nargin ~= 5)
    error ('selvane:nargin', 'selvane_solve: needs five inputs: x, y, G, B, b');
  end
  [x, y, G, B, b, r, n, k] = checkinputs (x, y, G, B, b);
  allreal = isreal (x) && isreal (y) && isreal (G) && isreal (B) && isreal (b);
  if (n == 0 || k == 0)
    z = zeros (n, k);
    return;
  end

  % Scaled by powers of two, which are exact: the nodes to a largest
  % |re|+|im| near 1, every generator column of G to a largest entry near
  % 1 (B's columns take the factors, so that the largest term of the
  % inner products is near 1 and nothing overflows), and each column of b
  % to a largest entry near 1.  C = 2^e * Cs and b = bs * diag(2^f), so
  % z = Cs \ bs * diag(2^(f - e)).
  [x, y, G, B, e] = balance (x, y, G, B);
  f = exponents (max (abs (b), [], 1));
  z = zeros (n, k);
  live = any (b ~= 0, 1);            % a zero column of b has the solution 0
  if (any (live))
    bs = scaled (b(:, live), -f(live));
    zs = cauchysolve (x, y, G, B, bs);
    if (~all (isfinite (zs(:))))
      error ('selvane:singular', ['selvane_solve: C is singular to working precision: its condition number is ' ...
             'beyond 1/eps, so that its pivots fell so small that the solution overflowed; ' ...
             'no solution in double precision would mean anything']);
    end
    z(:, live) = scaled (zs, f(live) - e);
  end
  if (allreal)
    z = real (z);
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

%!function [s, t] = twosum (a, b)
%!  s = a + b; z = s - a; t = (a - (s - z)) + (b - z);
%!endfunction

%!function [p, t] = twoprod (a, b)
%!  % p + t = a.*b exactly (Veltkamp's splitting)
%!  p = a .* b;
%!  ca = 134217729 * a; ah = ca - (ca - a); al = a - ah;
%!  cb = 134217729 * b; bh = cb - (cb - b); bl = b - bh;
%!  t = al .* bl - (((p - ah .* bh) - al .* bh) - ah .* bl);
%!endfunction

%!function v = sumdd (terms)
%!  % each row's sum of the columns of terms, compensated
%!  s = zeros (rows (terms), 1); c = s;
%!  for j = 1:columns (terms)
%!    [s, t] = twosum (s, terms(:, j)); c += t;
%!  end
%!  v = s + c;
%!endfunction

%!function e = exactberr (A, x, b)
%!  % max|b - A*x| / (||A||_inf max|x| + max|b|) for each column, with
%!  % b - A*x from exact products and compensated sums: right to about
%!  % 1e-27 of |A|*|x|, whatever the solver did.
%!  e = zeros (1, columns (x));
%!  for j = 1:columns (x)
%!    xr = real (x(:, j)).'; xi = imag (x(:, j)).';
%!    [p1, t1] = twoprod (real (A), xr); [p2, t2] = twoprod (imag (A), xi);
%!    [p3, t3] = twoprod (real (A), xi); [p4, t4] = twoprod (imag (A), xr);
%!    re = sumdd ([real(b(:, j)), -p1, -t1, p2, t2]);
%!    im = sumdd ([imag(b(:, j)), -p3, -t3, -p4, -t4]);
%!    e(j) = max (abs (complex (re, im))) / max (norm (A, inf) * max (abs (x(:, j))) + max (abs (b(:, j))), realmin);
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
%! % the residual computed exactly: the backward error at eps's level and
%! % within a few times backslash's, graded and scaled data solved as it
%! % is, real results for real data.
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
%!   want = max (4 * exactberr (C, C \ b, b), 2 * eps);
%!   assert (all (e <= want), "%s, n = %d: backward error %g, backslash's %g", kind, n, max (e), max (want));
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
%! end
