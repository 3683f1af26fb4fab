function z = selvane_solve (x, y, G, B, b)
%SELVANE_SOLVE Solve a Cauchy-like system C*z = b with one call of selvane.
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
%   Method.  One call of selvane in mode 0 with n1 = k, n2 = n eliminates
%   a working matrix of k+2n rows and 2k+n columns, with row interchanges
%   (partial pivoting on the columns of C), in O(n^2 (r+k)) time and O(n)
%   extra storage.  Its blocks are
%
%               left   centre        right
%       top     I      a.' (row 1)   0
%       middle  p      C + p*a.'     b
%       bottom  0      I             0
%
%   with p(i)*a(i) = -C(i,i): selvane carries the diagonal of the middle
%   rows and starts it at zero.  Eliminating the leading block leaves
%   -C\b in the bottom rows and right columns.  The rows and columns that
%   are not those of C take the node eta = 2*max(1, |x|, |y|), and r+2+k
%   generator columns describe the whole matrix.  p and a are formed with
%   selvane's own rounding, so the first elimination step removes p*a.'
%   again exactly and C's generators pass into the rest unchanged.  The
%   work outside the call is O(n (r+k)), plus sorting the nodes once.
%
%   Needs the entries of y distinct and no x(i) equal to any y(j); the
%   entries of x need not be distinct.  Nodes compare as numbers (-0 = +0).
%
%   Accuracy.  Normwise backward error ||C*z - b|| / (||C|| ||z|| + ||b||)
%   (infinity norms) measured against matrices formed from the generators:
%   8e-17 (n = 100), 9e-16 (1000), 3.9e-15 (3000) with nodes interlaced on
%   the unit circle and r = 4 (Octave's backslash: about 2e-17); 6e-16 to
%   3e-14 with random complex nodes, where cond(C) reaches 1e14 to 1e17.
%   The elimination on the generators is not backward stable in general:
%   the error grows with n, and on ill-conditioned C it can be far above
%   backslash's (Toeplitz matrices through SELVANE_TOEPLITZ, before
%   refinement: 2e-9 at cond 7e9, 1e-3 at cond 1e20).  Where that matters,
%   refine: one more call on the residual b - C*z (which costs O(n^2 r)
%   to form) gains most of what is lost.  SELVANE_TOEPLITZ does this by
%   FFTs.
%
%   Errors.  Every refusal has an identifier:
%     selvane:nargin          not five inputs
%     selvane:badArgument     an input that is not a full numeric array
%     selvane:notFinite       Inf or NaN in an input, or nodes so large
%                             that 2*max(|x|, |y|) overflows
%     selvane:sizeMismatch    x, y not vectors of one length n; G, B, b
%                             without n rows; B with fewer columns than G
%     selvane:repeatedNodes   two equal entries of y
%     selvane:equalNodes      some x(i) equal to some y(j)
%     selvane:singular        C singular to working precision: a pivot
%                             fell below eps times the largest (selvane's
%                             flag), or a zero pivot left Inf or NaN
%   z is never returned with Inf or NaN in it.  A C that is singular in
%   exact arithmetic usually, but not always, ends in selvane:singular;
%   a nearly singular one can give a finite z with a large backward error.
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

  % The working matrix, k+2n rows by 2k+n columns, in blocks
  %
  %             left    centre   right
  %     top     I       A        0          A = a.' in the first top row
  %     middle  P       Q        R          P = p in the first left column
  %     bottom  0       I        0          R = b, Q = C + p*a.'
  %
  % Its leading block [I A; P Q] is eliminated; what is left in the bottom
  % rows and right columns is 0 - I*(Q - p*a.')\b = -C\b.  Q's diagonal is
  % carried by selvane and starts at zero, so p(i)*a(i) = -C(i,i); the
  % first unit step removes p*a.' again.  All rows and columns whose nodes
  % are not x or y take the node eta, beyond every |x| and |y|.
  eta = 2 * max ([1; abs(x); abs(y)]);
  if (~isfinite (eta))
    error ('selvane:notFinite', 'selvane_solve: the nodes are too large (|x|, |y| must stay below realmax/2)');
  end

  % p = P(i) as selvane evaluates it: tau(i)/(x(i) - eta), tau = (x - eta)/2,
  % about 1/2, so that the unit pivot is never exchanged.  Each operation
  % is rounded as selvane rounds it, which makes the first unit step cancel
  % the two extra generator columns exactly.
  dre = real (x) - eta;
  dim = imag (x) - 0;
  taure = dre / 2;
  tauim = dim / 2;
  [pre, pim] = quotient (taure, tauim, dre, dim);
  p = complex (pre, pim);

  % a(j) = -C(j,j)/p(j), through mu = a.*(eta - y) and back as selvane's
  % A(j) = mu(j)/(eta - y(j)).
  cdiag = sum (G .* conj (B), 2) ./ (x - y);
  a = -cdiag ./ p;
  ere = eta - real (y);
  eim = 0 - imag (y);
  mu = a .* complex (ere, eim);
  [are, aim] = quotient (real (mu), imag (mu), ere, eim);

  % Generator columns: 1..r those of C; u = r+1; v = r+2; one per column of b.
  R = r + 2 + k;
  u = r + 1; v = r + 2; rhs = r + 2 + (1:k);
  top = 1:k; mid = k + (1:n); bot = k + n + (1:n);
  left = 1:k; cen = k + (1:n); right = k + n + (1:k);

  Gre = zeros (k + 2*n, R); Gim = Gre;
  Bre = zeros (2*k + n, R); Bim = Bre;
  Gre(top(1), v) = 1;
  Gre(mid, 1:r) = real (G);   Gim(mid, 1:r) = imag (G);
  Gre(mid, u) = taure;        Gim(mid, u) = tauim;
  Gre(mid, v) = pre;          Gim(mid, v) = pim;
  xb = bsxfun (@times, b, x - eta);
  Gre(mid, rhs) = real (xb);  Gim(mid, rhs) = imag (xb);
  Bre(left(1), u) = 1;
  Bre(cen, 1:r) = real (B);   Bim(cen, 1:r) = imag (B);
  Bre(cen, u) = are;          Bim(cen, u) = -aim;
  Bre(cen, v) = real (mu);    Bim(cen, v) = -imag (mu);
  Bre(sub2ind (size (Bre), right, rhs)) = 1;

  xx = [repmat(eta, k, 1); x; y];
  yy = [repmat(eta, k, 1); y; repmat(eta, k, 1)];
  [xo, yo, Go, Bo, flag] = selvane (0, k, n, complex (real (xx), imag (xx)), ...
                                    complex (real (yy), imag (yy)), complex (Gre, Gim), ...
                                    complex (Bre, Bim), 1);
  if (flag ~= 0)
    error ('selvane:singular', 'selvane_solve: C is singular to working precision (a pivot fell below eps times the largest)');
  end
  z = -(Go(bot, :) * Bo(right, :)') ./ bsxfun (@minus, xo(bot), yo(right).');
  if (~all (isfinite (z(:))))
    error ('selvane:singular', 'selvane_solve: C is singular to working precision (the elimination met a zero pivot)');
  end
  if (allreal)
    z = real (z);
  end
end

function [qre, qim] = quotient (sre, sim, dre, dim)
  % s/d as selvane divides: s*conj(d)*(1/|d|^2), each operation rounded
  % on its own, in selvane's order.
  w = 1 ./ (dre .* dre + dim .* dim);
  qre = (sre .* dre + sim .* dim) .* w;
  qim = w .* (sim .* dre - sre .* dim);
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

%!function C = cauchyform (x, y, G, B)
%!  % The matrix that nodes and generators describe, formed densely.
%!  C = (G * B(:, 1:columns (G))') ./ (x(:) - y(:).');
%!endfunction

%!function e = backerr (A, z, b)
%!  % Normwise backward error of each column, in infinity norms.
%!  e = max (abs (A*z - b), [], 1) ./ (norm (A, inf) * max (abs (z), [], 1) + max (abs (b), [], 1));
%!endfunction

%!function [x, y, G, B, b] = problem (kind, n, r, k)
%!  cr = @(m, c) complex (randn (m, c), randn (m, c));
%!  t = (0:n-1)';
%!  G = cr (n, r); B = cr (n, r); b = cr (n, k);
%!  switch (kind)
%!    case "circle"        % nodes interlaced on the unit circle
%!      x = exp (2i*pi*(t + 0.25)/n); y = exp (2i*pi*(t + 0.75)/n);
%!    case "random"        % random complex nodes
%!      x = cr (n, 1); y = cr (n, 1);
%!    case "real"          % everything real: so is z
%!      x = t + 0.5; y = t(randperm (n)) + 0.1 * rand (n, 1);
%!      G = real (G); B = real (B); b = real (b);
%!    case "zerodiag"      % C(i,i) = 0: no leading minor is safe without pivoting
%!      x = exp (2i*pi*(t + 0.25)/n); y = exp (2i*pi*(t + 0.75)/n);
%!      for i = 1:n
%!        G(i, :) -= (G(i, :) * B(i, :)') / (B(i, :) * B(i, :)') * B(i, :);
%!      end
%!    case "repeatedx"     % x(1) = x(2): rows differ only by their generators
%!      x = exp (2i*pi*(t + 0.25)/n); y = exp (2i*pi*(t + 0.75)/n);
%!      x(2) = x(1);
%!    case "neardiag"      % x(i) close to y(i), far from 0: a dominant diagonal
%!      x = 1000 * exp (2i*pi*t/n); y = x .* (1 + 1e-7 * exp (1i * randn (n, 1)));
%!  end
%!endfunction

%!test
%! % Against the same systems formed densely and solved by backslash: the
%! % backward error within a small multiple of n*eps, the difference from
%! % C\b within what the conditioning allows, real results for real data.
%! randn ("state", 7); rand ("state", 7);
%! cases = {       % kind, n, r, k
%!   "circle",     1, 1, 1
%!   "circle",     2, 2, 3
%!   "circle",   150, 5, 4
%!   "random",    60, 3, 2
%!   "real",      40, 1, 1
%!   "real",      90, 4, 2
%!   "zerodiag",  80, 3, 1
%!   "repeatedx", 30, 2, 2
%! };
%! for c = cases'
%!   [kind, n, r, k] = c{:};
%!   [x, y, G, B, b] = problem (kind, n, r, k);
%!   C = cauchyform (x, y, G, B);
%!   z = selvane_solve (x, y, G, B, b);
%!   assert (size (z), [n, k]);
%!   assert (isreal (z), strcmp (kind, "real"));
%!   assert (all (backerr (C, z, b) < 10 * n * eps), "%s, n = %d: backward error %g", kind, n, max (backerr (C, z, b)));
%!   zd = C \ b;
%!   assert (norm (z - zd, 1) <= 100 * n * eps * cond (C, 1) * norm (zd, 1));
%! end

%!test
%! % A dominant diagonal, nodes far from 0 and close to their partners:
%! % the extra generator columns must cancel exactly, or what is left of
%! % them, eps*|C(i,i)|*|x(i) - eta| / |x(i) - y(j)|, swamps the result.
%! randn ("state", 3);
%! for n = [20 100]
%!   [x, y, G, B, b] = problem ("neardiag", n, 2, 1);
%!   C = cauchyform (x, y, G, B);
%!   assert (backerr (C, selvane_solve (x, y, G, B, b), b) < eps);
%! end

%!test
%! % Empty systems, and b with more columns than C has rows.
%! assert (size (selvane_solve (zeros (0, 1), zeros (0, 1), zeros (0, 2), zeros (0, 2), zeros (0, 3))), [0 3]);
%! [x, y, G, B] = problem ("circle", 4, 2, 1);
%! assert (size (selvane_solve (x, y, G, B, zeros (4, 0))), [4 0]);
%! b = complex (randn (4, 6), randn (4, 6));
%! assert (backerr (cauchyform (x, y, G, B), selvane_solve (x, y, G, B, b), b) < 100 * eps);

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
%!   "selvane:notFinite",     bad(1, [x(1:4); 1e308])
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
