function [x, berr, history] = selvane_toeplitz (c, r, b, steps)
%SELVANE_TOEPLITZ Solve a Toeplitz system T*x = b through selvane.
%   x = selvane_toeplitz(c, r, b)
%   x = selvane_toeplitz(c, r, b, steps)
%   [x, berr, history] = selvane_toeplitz(...)
%
%   T = toeplitz(c, r) is n-by-n, real or complex, with first column c and
%   first row r (c(1) is the diagonal; r(1) is not used).  It is never
%   formed.  b is n-by-k; x is n-by-k, real when c, r and b are real.
%
%   Method.  With F the discrete Fourier transform and D = diag(theta),
%   theta(j) = exp(i*pi*(j-1)/n), the matrix F*T*D*inv(F) is Cauchy-like of
%   displacement rank 2, with the n-th roots of unity as row nodes and the
%   same turned by -pi/n as column nodes; its generators are FFTs of the
%   first row and last column of T's displacement.  SELVANE_SOLVE solves
%   that system, with partial pivoting, in one call of selvane:
%   O(n^2 (2+k)) time and O(n) storage, where T\b needs n^2 entries (16 GB
%   at n = 32000 if complex) and O(n^3) time.  Everything else is FFTs.
%
%   Iterative refinement, on by default.  After the first solve the
%   residual b - T*x is formed by FFTs (T inside a circulant of order 2n),
%   and T*d = residual is solved for a correction, one more call of
%   selvane each time, until the backward error of every column is below
%   eps or stops falling by half, at most steps times (default 3).  A
%   column keeps its best solution.  steps = 0 (or false) turns refinement
%   off; true gives the default.  Usually a single step is enough.
%
%   Outputs.  berr (1-by-k) is the normwise backward error of each column
%   of x, max|b - T*x| / (||T||_inf * max|x| + max|b|), with T*x from the
%   FFTs.  history holds the same for the first solve (row 1) and after
%   each refinement step (one row each), so rows(history) is the number of
%   calls of selvane.  A warning selvane:inaccurate is given when berr exceeds
%   30*n*eps for some column.
%
%   Accuracy (backward errors, as above, measured against T formed
%   densely; random entries are normal; n = 1000):
%                                  cond(T)   first solve   refined   T\b
%     random real                    2e3       5.3e-15     2.3e-17  6.2e-16
%     random complex                 8e2       7.8e-15     2.0e-17  5.8e-16
%     KMS 0.5^|i-j|                  9         1.7e-14     1.1e-16  9.0e-17
%     zero diagonal                  2e2       7.2e-15     3.0e-17  6.7e-16
%     singular leading 2-by-2        4e2       5.4e-15     2.5e-17  4.9e-16
%     Gaussian 0.9^((i-j)^2)         7e9       2.0e-9      1.3e-16  9.1e-17
%     prolate, w = 0.45              2e17      2.3e-4      1.3e-4   3.5e-16
%     prolate, w = 0.25              1e20      1.2e-3      1.2e-3   1.8e-16
%   Zero or tiny leading minors cost nothing: the columns are pivoted.
%   Without refinement the error grows with n (random complex: 1.5e-15 at
%   n = 100, 7.8e-15 at 1000, 2.2e-14 at 10000, 5e-14 at 50000).  It
%   degrades on ill-conditioned and nearly singular matrices, where the
%   elimination on the generators is far from backward stable.  Refinement
%   recovers the Gaussian case (3 calls) but not the nearly singular
%   prolate ones, which stay near 1e-4 to 1e-3 (T\b: 2e-16).  The warning
%   and berr say so.
%
%   Errors.  selvane:nargin (not three or four inputs), selvane:badArgument
%   (an input that is not a full numeric array; steps not a non-negative
%   integer or logical scalar), selvane:notFinite (Inf or NaN in c, r or
%   b), selvane:sizeMismatch (c, r not vectors of one length n; b without
%   n rows), and selvane:singular from SELVANE_SOLVE when the elimination
%   meets a zero or negligible pivot.
%
%   Example:
%       n = 20000;
%       c = randn(n, 1) + 1i*randn(n, 1); r = randn(n, 1) + 1i*randn(n, 1);
%       b = randn(n, 1);
%       [x, berr] = selvane_toeplitz(c, r, b);     % T would need 6.4 GB
%
%   See also SELVANE_SOLVE, SELVANE, TOEPLITZ, MLDIVIDE.
  if (nargin < 3 || nargin > 4)
    error ('selvane:nargin', 'selvane_toeplitz: needs three or four inputs: c, r, b [, steps]');
  end
  if (nargin < 4)
    steps = 3;
  end
  [c, r, b, steps] = checkinputs (c, r, b, steps);
  n = numel (c);
  k = size (b, 2);
  t.real = isreal (c) && isreal (r) && isreal (b);
  if (n == 0 || k == 0)
    x = zeros (n, k); berr = zeros (1, k); history = berr;
    return;
  end
  [t.x, t.y, t.G, t.B, t.theta] = cauchyform (c, r);
  t.col = fft ([c; 0; r(n:-1:2)]);    % T in the top left corner of a circulant
  t.norm = infnorm (c, r);

  x = solve (t, b);
  [res, berr] = residual (t, x, b);
  history = berr;
  for s = 1:steps
    if (all (berr <= eps))
      break;
    end
    xs = x + solve (t, res);
    [ress, berrs] = residual (t, xs, b);
    history(end+1, :) = berrs;
    last = max (berr);
    better = berrs < berr;
    x(:, better) = xs(:, better);
    res(:, better) = ress(:, better);
    berr(better) = berrs(better);
    if (max (berr) > last / 2)
      break;
    end
  end
  if (any (berr > 30 * n * eps))
    warning ('selvane:inaccurate', ...
             'selvane_toeplitz: backward error %.1e: T is probably ill-conditioned or nearly singular', ...
             max (berr));
  end
end

function x = solve (t, b)
  % T*x = b as C*z = F*b with C = F*T*D*inv(F) and x = D*inv(F)*z.
  z = selvane_solve (t.x, t.y, t.G, t.B, fft (b, [], 1));
  x = bsxfun (@times, t.theta, ifft (z, [], 1));
  if (t.real)
    x = real (x);
  end
end

function [res, berr] = residual (t, x, b)
  % b - T*x through the circulant of order 2n, and the backward error of
  % each column.
  n = size (x, 1);
  tx = ifft (bsxfun (@times, t.col, fft ([x; zeros(size(x))], [], 1)), [], 1);
  tx = tx(1:n, :);
  if (t.real)
    tx = real (tx);
  end
  res = b - tx;
  berr = max (abs (res), [], 1) ./ (t.norm * max (abs (x), [], 1) + max (abs (b), [], 1));
end

function [x, y, G, B, theta] = cauchyform (c, r)
  % The displacement Z1*T - T*Zm1, for the shifts Z1 (corner entry 1) and
  % Zm1 (corner -1), lives in the first row and the last column of T's
  % size: it is g1*h1' + g2*h2' with g1 = e1, h2 = en.  F*Z1*inv(F) =
  % diag(x), and Zm1 = D*Z1*inv(D)/theta(2) gives F*inv(D)*Zm1*D*inv(F) =
  % diag(y).  So C = F*T*D*inv(F) has
  %   diag(x)*C - C*diag(y) = (F*[g1 g2]) * (F*D'*[h1 h2]/n)'.
  n = numel (c);
  j = (0:n-1)';
  theta = exp (1i * pi * j / n);
  x = exp (-2i * pi * j / n);
  y = exp (-1i * pi * (2*j + 1) / n);
  first = [c(n:-1:2) - r(2:n); 2 * c(1)];   % row 1 of the displacement, g1 = e1
  last = [0; r(n:-1:2) + c(2:n)];           % column n below row 1, h2 = en
  G = [ones(n, 1), fft(last)];
  en = conj (theta(n)) * exp (-2i * pi * (n-1) * j / n) / n;
  B = [fft(conj(theta .* first)) / n, en];
end

function v = infnorm (c, r)
  % The largest row sum of |T|: row i holds t(i-n), ..., t(i-1), a window
  % of n consecutive entries of [r(n:-1:2); c].
  n = numel (c);
  s = cumsum ([0; abs(r(n:-1:2)); abs(c)]);
  v = max (s(n+1:2*n) - s(1:n));
end

function [c, r, b, steps] = checkinputs (c, r, b, steps)
  names = {'c', 'r', 'b'};
  args = {c, r, b};
  for i = 1:3
    a = args{i};
    if (~isnumeric (a) || issparse (a))
      error ('selvane:badArgument', 'selvane_toeplitz: %s must be a full numeric array', names{i});
    end
    a = double (a);
    if (~all (isfinite (a(:))))
      error ('selvane:notFinite', 'selvane_toeplitz: %s must be finite (no Inf or NaN)', names{i});
    end
    args{i} = a;
  end
  [c, r, b] = args{:};
  if ((~isvector (c) && ~isempty (c)) || (~isvector (r) && ~isempty (r)) || numel (c) ~= numel (r))
    error ('selvane:sizeMismatch', 'selvane_toeplitz: c and r must be vectors of one length');
  end
  c = c(:); r = r(:);
  if (size (b, 1) ~= numel (c) || ndims (b) > 2)
    error ('selvane:sizeMismatch', 'selvane_toeplitz: b needs %d rows, not %d', numel (c), size (b, 1));
  end
  if (~(isnumeric (steps) || islogical (steps)) || ~isscalar (steps) || ~isreal (steps) ...
      || ~(steps >= 0) || steps ~= round (steps))
    error ('selvane:badArgument', 'selvane_toeplitz: steps must be a non-negative integer (or a logical)');
  end
  if (islogical (steps))
    steps = 3 * double (steps);
  end
  steps = min (double (steps), 100);
end

%!function e = backerr (T, x, b)
%!  % Normwise backward error of each column, in infinity norms, from T
%!  % formed densely.
%!  e = max (abs (T*x - b), [], 1) ./ (norm (T, inf) * max (abs (x), [], 1) + max (abs (b), [], 1));
%!endfunction

%!function [c, r] = family (name, n)
%!  cr = @(m) complex (randn (m, 1), randn (m, 1));
%!  k = (1:n-1)';
%!  switch (name)
%!    case "real"                % normal entries
%!      c = randn (n, 1); r = randn (n, 1);
%!    case "complex"
%!      c = cr (n); r = cr (n);
%!    case "kms"                 % Kac-Murdock-Szego, 0.5^|i-j|
%!      c = 0.5 .^ (0:n-1)'; r = c;
%!    case "kmscomplex"          % its Hermitian form, rho = 0.7i
%!      c = (0.7i) .^ (0:n-1)'; r = conj (c);
%!    case "gaussian"            % 0.9^((i-j)^2), cond about 5e9
%!      c = 0.9 .^ ((0:n-1)' .^ 2); r = c;
%!    case "prolate"             % w = 0.45, moderately ill-conditioned at small n
%!      c = [0.9; sin(2*pi*0.45*k) ./ (pi*k)]; r = c;
%!    case "zerodiag"            % T(1,1) = 0: elimination without pivoting fails at once
%!      c = [0; randn(n-1, 1)]; r = [0; randn(n-1, 1)];
%!    case "zerominor"           % the leading 2-by-2 block [1 1; 1 1] is singular
%!      c = [1; 1; randn(n-2, 1)]; r = [1; 1; randn(n-2, 1)];
%!    case "tinyminor"           % T(1,1) = 1e-14, the leading 2-by-2 block nearly singular
%!      c = [1e-14; randn(n-1, 1)]; r = [1e-14; randn(n-1, 1)];
%!  end
%!  r(1) = c(1);
%!endfunction

%!test
%! % Random and classic hard families against T formed densely: with
%! % refinement the backward error is within n*eps, in every column, and
%! % berr reports what the dense product gives; the first solve alone is
%! % within 30*n*eps where T is well conditioned.  Both agree with T\b as
%! % far as cond(T) allows.  x is real for real data.
%! randn ("state", 11);
%! cases = {        % family, n, columns of b, well conditioned
%!   "real",         1, 1, true
%!   "complex",      1, 3, true
%!   "real",         2, 1, true
%!   "real",        97, 2, true
%!   "complex",    128, 1, true
%!   "kms",        100, 1, true
%!   "kmscomplex",  90, 2, true
%!   "zerodiag",   120, 1, true
%!   "zerominor",  100, 1, true
%!   "tinyminor",  100, 3, true
%!   "gaussian",    64, 1, false
%!   "prolate",     64, 1, false
%! };
%! for i = 1:rows (cases)
%!   [name, n, k, good] = cases{i, :};
%!   [c, r] = family (name, n);
%!   T = toeplitz (c, r);
%!   b = randn (n, k);
%!   [x, berr, history] = selvane_toeplitz (c, r, b);
%!   e = backerr (T, x, b);
%!   assert (isreal (x), isreal (T));
%!   assert (all (e < n * eps), "%s, n = %d: backward error %g", name, n, max (e));
%!   assert (berr, e, eps);
%!   assert (history(end, :) >= berr);
%!   xd = T \ b;
%!   assert (norm (x - xd, 1) <= 100 * n * eps * cond (T, 1) * norm (xd, 1));
%!   x0 = selvane_toeplitz (c, r, b, 0);
%!   assert (norm (x0 - xd, 1) <= 1e3 * n * eps * cond (T, 1) * norm (xd, 1));
%!   if (good)
%!     assert (all (backerr (T, x0, b) < 30 * n * eps));
%!   end
%! end

%!test
%! % Refinement: off with steps = 0 or false, one call; each step helps a
%! % Gaussian Toeplitz matrix, whose first solve is poor, and is kept.
%! randn ("state", 5);
%! [c, r] = family ("gaussian", 200);
%! b = randn (200, 1);
%! warning ("off", "selvane:inaccurate", "local");
%! [x0, berr0, history0] = selvane_toeplitz (c, r, b, 0);
%! [x1, berr1, history1] = selvane_toeplitz (c, r, b, false);
%! assert ({x0, berr0, rows(history0)}, {x1, berr1, 1});
%! [x, berr, history] = selvane_toeplitz (c, r, b);
%! assert (history(1), berr0);
%! assert (berr < berr0 / 1e3);
%! assert (berr, min (history));
%! assert (rows (history) <= 4);

%!test
%! % A nearly singular T (prolate, w = 0.25, cond about 1e17): no silent
%! % success.  Either the elimination stops, or a warning says that the
%! % backward error is large, and berr is that of the dense product.
%! n = 200;
%! c = [0.5; sin(2*pi*0.25*(1:n-1)') ./ (pi*(1:n-1)')]; r = c;
%! b = ones (n, 1);
%! warning ("error", "selvane:inaccurate", "local");
%! try
%!   selvane_toeplitz (c, r, b);
%!   err = struct ("identifier", "(none)");
%! catch err
%! end
%! assert (any (strcmp (err.identifier, {"selvane:inaccurate", "selvane:singular"})));
%! if (strcmp (err.identifier, "selvane:inaccurate"))
%!   warning ("off", "selvane:inaccurate", "local");
%!   [x, berr] = selvane_toeplitz (c, r, b);
%!   assert (berr > 30 * n * eps);
%!   assert (berr, backerr (toeplitz (c, r), x, b), 1e-3 * berr);
%! end

%!test
%! % Empty systems and refused inputs, with their identifiers.
%! assert (size (selvane_toeplitz (zeros (0, 1), zeros (0, 1), zeros (0, 2))), [0 2]);
%! [x, berr] = selvane_toeplitz ([1; 2], [1; 3], zeros (2, 0));
%! assert ({size(x), size(berr)}, {[2 0], [1 0]});
%! c = [4; 1; 2]; r = [4; 3; 1]; b = [1; 2; 3];
%! cases = {
%!   "selvane:nargin",       {c, r}
%!   "selvane:badArgument",  {c, r, "abc"}
%!   "selvane:badArgument",  {c, r, b, -1}
%!   "selvane:badArgument",  {c, r, b, 1.5}
%!   "selvane:badArgument",  {c, r, b, [1 2]}
%!   "selvane:notFinite",    {[4; NaN; 2], r, b}
%!   "selvane:notFinite",    {c, r, [1; Inf; 3]}
%!   "selvane:sizeMismatch", {c, r(1:2), b}
%!   "selvane:sizeMismatch", {c, r, b(1:2)}
%!   "selvane:sizeMismatch", {[c, c], [r, r], b}
%!   "selvane:singular",     {zeros(3, 1), zeros(3, 1), b}
%! };
%! for i = 1:rows (cases)
%!   [id, args] = cases{i, :};
%!   try
%!     selvane_toeplitz (args{:});
%!     err = struct ("identifier", "(none)");
%!   catch err
%!   end
%!   assert (strcmp (err.identifier, id), "case %d: %s, expected %s", i, err.identifier, id);
%! end
