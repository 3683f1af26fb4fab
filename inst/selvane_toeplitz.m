function [x, berr, history, route] = selvane_toeplitz (c, r, b, steps, route)
%SELVANE_TOEPLITZ Solve a Toeplitz system T*x = b through selvane.
%   x = selvane_toeplitz(c, r, b)
%   x = selvane_toeplitz(c, r, b, steps)
%   x = selvane_toeplitz(c, r, b, steps, route)
%   [x, berr, history] = selvane_toeplitz(...)
%   [x, berr, history, route] = selvane_toeplitz(...)
%
%   T = toeplitz(c, r) is n-by-n, real or complex, with first column c and
%   first row r (c(1) is the diagonal; r(1) is not used).  It is never
%   formed (but for n <= 400, see Small systems).  b is n-by-k; x is
%   n-by-k, real when c, r and b are real.
%
%   Method.  With F the discrete Fourier transform and D = diag(theta),
%   theta(j) = exp(i*pi*(j-1)/n), the matrix F*T*D*inv(F) is Cauchy-like of
%   displacement rank 2, with the n-th roots of unity as row nodes and the
%   same turned by -pi/n as column nodes; its generators are FFTs of the
%   first row and last column of T's displacement.  The Cauchy-like system
%   is solved by the elimination of SELVANE_SOLVE (partial pivoting, every
%   entry from the generators), in O(n^2 (2+k)) time and O(n) storage,
%   where T\b needs n^2 entries (16 GB at n = 32000 if complex) and O(n^3)
%   time.  Everything else is FFTs.  c, r and each column of b are first
%   scaled by powers of two (exactly), so that data of any finite size is
%   solved as it is; x is scaled back.
%
%   Small systems.  Up to n = 400, T is formed and T\b taken (LU with
%   partial pivoting, backward stable): there it is the faster route.  On
%   one thread here T\b took 0.6 of a refined solve's time at n = 400, 1.4
%   times at n = 600 and 4 times at n = 1000.  A Levinson-type solver (no
%   pivoting, O(n^2)) is faster still, but breaks down on singular leading
%   blocks and loses accuracy on indefinite T; selvane_toeplitz does
%   neither.
%
%   Routes.  route, a fifth input, is 'auto' (the default), 'superfast'
%   or 'elimination' (steps = [] before it keeps the default); the fourth output
%   says which ran: 'dense' (T\b), 'elimination', 'superfast', or
%   'superfast, then elimination' (see below).  'auto' takes T\b up to
%   n = 400, the elimination below n = 6000 on one thread
%   (SELVANE_NUM_THREADS = 1) and below n = 4500 on more, the superfast
%   route from there: the crossovers measured here, where on one thread
%   the two took 0.068 and 0.070 s at n = 5000, the elimination 0.27 s
%   against the superfast route's 0.15 at 10000 and 1.2 s against 0.30 at
%   20000 (a Levinson recursion 0.56 s); on 15 CPUs 0.045 s against 0.058
%   at n = 4000, 0.069 against 0.035 at 5000.
%     The superfast route.  The indices split into the arcs of a binary
%   tree (leaves of at most 128); K(i,j) = 1/(x(i) - y(j)), which depends
%   on n alone, gets nested interpolative bases at tolerance 1e-8 (each
%   arc's rows and columns against its neighbours' and against proxy
%   points round it), and C = sum of diag(G(:,t))*K*diag(conj(B(:,t)))
%   gets bases of twice K's ranks (about 70 here) from them.  C is factored
%   by a ULV factorisation in O(n k^2): per node a QL of its row basis, an
%   LQ of the rows that basis leaves free and a triangular solve, with LU
%   and partial pivoting at the root, all from LAPACK and BLAS; each solve
%   is O(n k) after the FFTs.  K(i+a,j+a) is K(i,j) times a constant (the
%   indices taken modulo n), so nodes of one size share their bases: K's
%   take some milliseconds and megabytes (5 MB at n = 10^5) and are kept
%   for the next call with the same n; the factors, their bulk in single
%   precision (about 2.6 KB per unknown), for the call only.  The first
%   solve's backward error is about 1e-8; refinement as below brings it to
%   eps's level in two or three more solves.  Columns still above 8*eps
%   after refinement (T too ill-conditioned for the compression) are
%   solved again by the elimination and keep the better of the two;
%   history then has the superfast rows first.  That is done up to n = 10^5 only (where the
%   elimination takes some seconds on all CPUs, about a minute on one);
%   beyond, berr and the warning say how far the superfast route got, and
%   an exactly zero pivot raises selvane:singular.  On one thread here the
%   route took 0.30 s at n = 20000 and 0.76 s at 50000, three solves each:
%   its time grows about as n (6.8 s at 10^6 on 15 CPUs, adding 3.8 GB to
%   the peak memory).
%   Its results are the same bits for every SELVANE_NUM_THREADS, given
%   the LAPACK and BLAS the host has loaded (another library or version
%   gives other bits, as accurate).  It needs hsssolve, built where LAPACK
%   is (Octave; not the MATLAB build): without it, 'superfast' runs the
%   elimination and says so.
%
%   Iterative refinement, on by default.  After the first solve the
%   residual b - T*x is formed by FFTs (T inside a circulant of order 2n),
%   and T*d = residual is solved for a correction, one more elimination
%   each time.  A column is refined again while its backward error at
%   least halves at each step and stays above what the FFT residual can
%   see (see berr), at most steps times (default 10); each column keeps
%   its best solution.  steps = 0 (or false) turns refinement off; true
%   gives the default.  A column of b that is zero has the solution zero,
%   with berr 0 and no solve.
%
%   Outputs.  berr (1-by-k) is the normwise backward error of each column
%   of x, max|b - T*x| / (||T||_inf * max|x| + max|b|), from the FFT
%   residual.  That residual is itself rounded, by up to about
%   eps*||t||_2*||x||_2 (t the 2n-1 entries of T), and cannot see a smaller
%   one: berr is the larger of the measured value and that level divided
%   like it.  A berr at that level says the backward error is at most about
%   that much, not that it was measured (it is often smaller).  history
%   holds berr after the first solve (row 1) and after each refinement
%   step (one row each), so rows(history) is the number of solves.
%   A warning selvane:inaccurate is given when berr exceeds 8*eps in some
%   column: x then solves exactly only a system that far from T*x = b,
%   where T\b would usually do better.
%
%   Accuracy.  Backward errors as above, but with the residual computed
%   in double-double arithmetic from T formed densely (not by the FFTs),
%   beside T\b (LAPACK's LU with partial pivoting) on the same T; n = 1000,
%   b normal random, measured when this was written:
%                                  cond(T)  first solve  refined (solves)   T\b
%     random real                    7e3       6.5e-15    1.1e-17 (2)    5.3e-16
%     random complex                 6e2       8.9e-15    1.3e-17 (2)    6.2e-16
%     KMS 0.5^|i-j|                  9         2.1e-14    9.7e-17 (2)    7.8e-17
%     Parter 1/(i-j+1/2)             4         2.1e-14    5.1e-17 (2)    3.7e-16
%     singular leading 2-by-2        7e3       4.8e-15    1.0e-17 (2)    3.2e-16
%     zero diagonal                  7e3       4.8e-15    1.3e-17 (2)    4.9e-16
%     Gaussian exp(-k^2/(2*2.4^2))   1e12      3.2e-13    7.5e-17 (3)    8.8e-17
%     Gaussian exp(-k^2/(2*2.6^2))   1e14      6.6e-13    1.9e-15 (5)    6.4e-17
%     prolate, w = 0.45              1e17      2.4e-14    1.4e-14 (2)    3.4e-16
%   Zero or tiny leading minors cost nothing: the columns are pivoted.  The
%   elimination on the generators is not backward stable in general: on
%   the ill-conditioned families refinement recovers much, and on the
%   nearly singular ones (prolate) the error stays well above T\b's; berr
%   and the warning say so.
%
%   Errors.  selvane:nargin (not three to five inputs), selvane:badArgument
%   (an input that is not a full numeric array; steps not a non-negative
%   integer or logical scalar; route not one of the three),
%   selvane:notFinite (Inf or NaN in c, r or b), selvane:sizeMismatch (c,
%   r not vectors of one length n; b without n rows), and selvane:singular
%   when the elimination meets an exactly zero pivot (T is singular) or
%   overflows.
%
%   Example:
%       n = 20000;
%       c = randn(n, 1) + 1i*randn(n, 1); r = randn(n, 1) + 1i*randn(n, 1);
%       b = randn(n, 1);
%       [x, berr] = selvane_toeplitz(c, r, b);     % T would need 6.4 GB
%
%   See also SELVANE_SOLVE, SELVANE, TOEPLITZ, MLDIVIDE.
  if (nargin < 3 || nargin > 5)
    error ('selvane:nargin', 'selvane_toeplitz: needs three to five inputs: c, r, b [, steps [, route]]');
  end
  if (nargin < 4 || (nargin == 5 && isempty (steps)))
    steps = 10;
  end
  if (nargin < 5)
    route = 'auto';
  end
  asked = route;
  [c, r, b, steps] = checkinputs (c, r, b, steps);
  n = numel (c);
  k = size (b, 2);
  allreal = isreal (c) && isreal (r) && isreal (b);
  x = zeros (n, k); berr = zeros (1, k); history = zeros (0, k);
  route = chooseroute (asked, n);
  live = any (b ~= 0, 1);              % a zero column of b has the solution 0, exactly
  if (n == 0 || ~any (live))
    return;
  end

  % Octave's FFTW runs on a thread per CPU by default, which at the sizes of
  % one solve costs more than it saves (here a length-4000 transform took
  % 310 us on 15 threads, 14 us on one; at 40000, 362 us against 159):
  % the transforms of this call run on one, and the setting is put back.
  if (exist ('OCTAVE_VERSION', 'builtin') && fftw ('threads') > 1)
    fftthreads = fftw ('threads');
    restore = onCleanup (@() fftw ('threads', fftthreads));
    fftw ('threads', 1);
  end

  % Scaled by powers of two, which are exact: T to a largest entry near 1
  % and each column of b to a largest entry near 1.  The backward error
  % does not change with either.
  e = exponents (max (abs ([c; r(2:n)])));
  f = exponents (max (abs (b(:, live)), [], 1));
  t = prepare (scaled (c, -e), scaled (r, -e), allreal);
  bs = scaled (b(:, live), -f);
  if (strcmp (route, 'dense'))
    xs = densesolve (t, bs);
    [~, berr(live)] = residual (t, xs, bs);
    h = berr(live);
  elseif (strcmp (route, 'superfast'))
    [xs, berr(live), h, route] = refinesuperfast (t, bs, steps, n <= 1e5);
  else
    [xs, berr(live), h] = refine (t, bs, steps);
  end
  x(:, live) = scaled (xs, f - e);
  history = zeros (rows (h), k);
  history(:, live) = h;
  if (any (berr > 8 * eps))
    warning ('selvane:inaccurate', ...
             ['selvane_toeplitz: backward error %.1e after %d solves: x is the exact solution only ' ...
              'of a system that far from T*x = b (T ill-conditioned or nearly singular)'], ...
             max (berr), rows (history));
  end
end

function n = densemost ()
  % Up to this order T\b, T formed densely, is faster than the elimination
  % on the generators (on one thread here, at n = 400 T\b took 0.6 of the
  % time of a refined solve, at n = 600 1.4 times), and backward stable.
  n = 400;
end

function x = densesolve (t, b)
  % T\b by LU with partial pivoting; T is singular when a pivot is exactly zero.
  [L, U, p] = lu (toeplitz (t.c, t.r), 'vector');
  if (any (diag (U) == 0))
    error ('selvane:singular', 'selvane_toeplitz: T is singular (LU met an exactly zero pivot)');
  end
  x = U \ (L \ b(p, :));
  if (~all (isfinite (x(:))))
    error ('selvane:singular', 'selvane_toeplitz: T is singular to working precision (LU overflowed)');
  end
end

function [x, berr, history] = refine (t, b, steps)
  % The first solve, then refinement column by column: a column is solved
  % again on its residual while its backward error halves at each step and
  % is still above what the FFT residual can see; each keeps its best x.
  x = solve (t, b);
  [res, berr, seen] = residual (t, x, b);
  history = berr;
  active = seen;
  for s = 1:steps
    a = find (active);
    if (isempty (a))
      break;
    end
    xs = x(:, a) + solve (t, res(:, a));
    [ress, berrs, seens] = residual (t, xs, b(:, a));
    better = berrs < berr(a);
    halved = berrs <= berr(a) / 2;
    keep = a(better);
    x(:, keep) = xs(:, better);
    res(:, keep) = ress(:, better);
    berr(keep) = berrs(better);
    active(a) = halved & seens;
    history(end+1, :) = berr;
  end
end

function x = solve (t, b)
  % T*x = b as C*z = F*b with C = F*T*D*inv(F) and x = D*inv(F)*z.
  try
    if (isfield (t, 'superfast') && t.superfast)
      z = hsssolve (2, fft (b, [], 1));
    else
      z = cauchysolve (t.x, t.y, t.G, t.B, fft (b, [], 1));
    end
  catch err
    if (strcmp (err.identifier, 'selvane:singular'))
      error ('selvane:singular', 'selvane_toeplitz: T is singular (%s)', err.message);
    end
    rethrow (err);
  end
  if (~all (isfinite (z(:))))
    error ('selvane:singular', 'selvane_toeplitz: T is singular to working precision (the elimination overflowed)');
  end
  x = t.theta .* ifft (z, [], 1);
  if (t.real)
    x = real (x);
  end
end

function [res, berr, seen] = residual (t, x, b)
  % b - T*x through the circulant of order 2n, and the backward error of
  % each column, max|b - T*x| / (||T||_inf max|x| + max|b|).  The FFTs
  % round T*x to about eps*||t||_2*||x||_2 (t the 2n-1 entries of T), so
  % no smaller residual can be seen: berr is never below that level, and
  % seen says where the residual rose above it.
  n = rows (x);
  tx = ifft (t.col .* fft ([x; zeros(size (x))], [], 1), [], 1);
  tx = tx(1:n, :);
  if (t.real)
    tx = real (tx);
  end
  res = b - tx;
  scale = t.norm * max (abs (x), [], 1) + max (abs (b), [], 1);
  measured = max (abs (res), [], 1) ./ scale;
  level = eps * t.norm2 * sqrt (sum (abs (x) .^ 2, 1)) ./ scale;
  seen = measured > level;
  berr = max (measured, level);
end

function t = prepare (c, r, allreal)
  % What every solve and residual needs: the Cauchy-like form of T, the
  % circulant that holds T, and the norms of T.
  [t.x, t.y, t.G, t.B, t.theta] = cauchyform (c, r);
  n = numel (c);
  t.col = fft ([c; 0; r(n:-1:2)]);
  t.norm = infnorm (c, r);
  t.norm2 = norm ([c; r(2:n)]);
  t.real = allreal;
  t.c = c;
  t.r = r;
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

function route = chooseroute (asked, n)
  % The route by n and the thread count (see Routes): T\b up to
  % densemost (), the elimination up to the crossover, the superfast route
  % from there on; or the one asked for.
  if (~ischar (asked) || ~any (strcmp (asked, {'auto', 'superfast', 'elimination'})))
    error ('selvane:badArgument', 'selvane_toeplitz: route must be ''auto'', ''superfast'' or ''elimination''');
  end
  route = asked;
  if (strcmp (asked, 'auto'))
    if (n <= densemost ())
      route = 'dense';
    elseif (n >= superfastfrom (threadcount ()))
      route = 'superfast';
    else
      route = 'elimination';
    end
  end
end

function n = superfastfrom (threads)
  % The order from which the superfast route is the faster, measured on
  % this machine (bench/toeplitz_routes.m) for a refined solve of one
  % right-hand side: on one thread the two took 0.068 and 0.070 s at n =
  % 5000, the elimination 0.097 s against 0.079 at 6000; at the default
  % count (15 CPUs) the elimination 0.045 s against 0.058 at 4000, 0.069
  % against 0.035 at 5000.
  if (threads <= 1)
    n = 6000;
  else
    n = 4500;
  end
end

function p = threadcount ()
  % The threads a call may have: SELVANE_NUM_THREADS, else the CPUs.
  p = threadsasked ();
  if (p == 0 && exist ('nproc'))
    p = nproc ();
  elseif (p == 0)
    p = maxNumCompThreads ();
  end
end

function p = threadsasked ()
  % SELVANE_NUM_THREADS when it is a count of decimal digits above 0, else
  % 0 (the default count), as the elimination reads it.
  s = getenv ('SELVANE_NUM_THREADS');
  p = 0;
  if (~isempty (s) && all (s >= '0' & s <= '9'))
    p = str2double (s);
  end
end

function [tol, leaf] = superfastparameters ()
  % The compression's tolerance and leaf size, chosen by measurement.
  tol = 1e-8;
  leaf = 128;
end

function [x, berr, history, route] = refinesuperfast (t, b, steps, fallback)
  % The superfast route, refined as the elimination is; with fallback,
  % columns it leaves above 8*eps (T ill-conditioned for the compression)
  % are solved again by the elimination, and each column keeps the better
  % of the two (not when refinement is off).  history holds both routes'
  % rows, the superfast ones first.
  route = 'superfast';
  [tol, leaf] = superfastparameters ();
  try
    s = hsssolve (1, t.G, t.B, tol, leaf, threadsasked ());
  catch err
    if (~any (strcmp (err.identifier, {'Octave:undefined-function', 'MATLAB:UndefinedFunction'})))
      rethrow (err);
    end
    s = [];                            % not built here (no LAPACK): the elimination only
  end
  if (~isempty (s) && s(1))
    hsssolve (0);                      % an exactly zero pivot in the factorisation
    if (~fallback)
      error ('selvane:singular', 'selvane_toeplitz: T is singular (the superfast factorisation met an exactly zero pivot)');
    end
  end
  if (isempty (s) || s(1))
    [x, berr, history] = refine (t, b, steps);
    route = 'elimination';
    if (~isempty (s))
      route = 'superfast, then elimination';
    end
    return;
  end
  drop = onCleanup (@() hsssolve (0));
  t.superfast = true;
  [x, berr, history] = refine (t, b, steps);
  clear drop;
  bad = find (berr > 8 * eps);
  if (~isempty (bad) && steps > 0 && fallback)
    t.superfast = false;
    [xe, berre, he] = refine (t, b(:, bad), steps);
    better = berre < berr(bad);
    x(:, bad(better)) = xe(:, better);
    berr(bad(better)) = berre(better);
    more = repmat (berr, rows (he), 1);
    more(:, bad) = min (he, berr(bad));
    history = [history; more];
    route = 'superfast, then elimination';
  end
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
    steps = 10 * double (steps);
  end
  steps = min (double (steps), 100);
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
%!    case "gaussian"            % exp(-k^2/(2*2.4^2)), cond about 1e12
%!      c = exp (-(0:n-1)' .^ 2 / (2 * 2.4^2)); r = c;
%!    case "prolate"             % w = 0.45, cond about 1e10 at n = 64, 1e17 at 1000
%!      c = [0.9; sin(2*pi*0.45*k) ./ (pi*k)]; r = c;
%!    case "parter"              % 1/(i - j + 1/2), singular values clustered at pi
%!      c = 1 ./ ((0:n-1)' + 0.5); r = 1 ./ (0.5 - (0:n-1)');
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
%! % Random and classic hard families against T formed densely, with the
%! % residual computed exactly: refined, the backward error of every column
%! % is within its bound, and within a few times that of T\b where T is
%! % well conditioned; berr never claims much less than the exact backward
%! % error, nor more than twice it or its floor; x is real for real data.
%! randn ("state", 11);
%! cases = {        % family, n, columns of b, bound, compared with T\b
%!   "real",       401, 2, eps,       true
%!   "complex",    450, 1, eps,       true
%!   "kms",        420, 1, eps,       true
%!   "kmscomplex", 410, 2, eps,       true
%!   "parter",     430, 1, eps,       true
%!   "zerodiag",   440, 1, eps,       true
%!   "zerominor",  401, 1, eps,       true
%!   "tinyminor",  401, 3, eps,       true
%!   "gaussian",   450, 1, 20 * eps,  false
%!   "prolate",    450, 1, 1e-13,     false
%! };
%! warning ("off", "selvane:inaccurate", "local");
%! for i = 1:rows (cases)
%!   [name, n, k, most, compared] = cases{i, :};
%!   [c, r] = family (name, n);
%!   T = toeplitz (c, r);
%!   b = randn (n, k);
%!   [x, berr, history] = selvane_toeplitz (c, r, b);
%!   e = exactberr (T, x, b);
%!   assert (isreal (x), isreal (T));
%!   assert (all (e <= most), "%s, n = %d: backward error %g", name, n, max (e));
%!   if (compared)
%!     assert (all (e <= max (4 * exactberr (T, T \ b, b), eps)), "%s, n = %d: %g against T\\b's %g", name, n, max (e), max (exactberr (T, T \ b, b)));
%!   end
%!   assert (all (berr >= 0.9 * e & berr <= max (2 * e, 8 * eps)), "%s: berr %g for %g", name, max (berr), max (e));
%!   assert (history(end, :), berr);
%! end

%!test
%! % Up to n = 400, T\b is the faster route, and the one taken: LU with
%! % partial pivoting, one solve.
%! randn ("state", 12);
%! for n = [1 2 7 400]
%!   [c, r] = family ("complex", n);
%!   b = randn (n, 2);
%!   [x, berr, history] = selvane_toeplitz (c, r, 1e-3 * b);
%!   T = toeplitz (c, r);
%!   assert (x, T \ (1e-3 * b), 1e-12 * norm (T \ b, inf) * 1e-3);
%!   assert (rows (history), 1);
%!   assert (all (berr < 8 * eps));
%! end

%!test
%! % Refinement: off with steps = 0 or false (one solve); on by default it
%! % goes on while it gains, each step kept only where it helps, up to the
%! % cap.  A Gaussian T (cond 1e12) needs several steps from its first
%! % solve to eps's level.
%! randn ("state", 5);
%! n = 600;
%! [c, r] = family ("gaussian", n);
%! T = toeplitz (c, r);
%! b = randn (n, 2);
%! warning ("off", "selvane:inaccurate", "local");
%! [x0, berr0, history0] = selvane_toeplitz (c, r, b, 0);
%! [x1, berr1, history1] = selvane_toeplitz (c, r, b, false);
%! assert ({x0, berr0, rows(history0)}, {x1, berr1, 1});
%! [x, berr, history] = selvane_toeplitz (c, r, b);
%! assert (history(1, :), berr0);
%! assert (rows (history) >= 3 && rows (history) <= 11);
%! assert (all (diff (history) <= 0));
%! assert (berr, history(end, :));
%! assert (all (exactberr (T, x, b) < 8 * eps) && all (exactberr (T, x0, b) > 100 * eps));
%! [~, ~, history2] = selvane_toeplitz (c, r, b, 1);
%! assert (rows (history2), 2);

%!test
%! % b = 0, or a zero column of b: x = 0 there and berr = 0, with no solve
%! % for it; data scaled far up or down is solved as it is (the backward
%! % error does not depend on the scale).
%! randn ("state", 9);
%! n = 420;
%! [c, r] = family ("complex", n);
%! [x, berr, history] = selvane_toeplitz (c, r, zeros (n, 2));
%! assert ({x, berr, size(history)}, {zeros(n, 2), [0 0], [0 2]});
%! b = [randn(n, 1), zeros(n, 1)];
%! [x, berr] = selvane_toeplitz (c, r, b);
%! assert (x(:, 2), zeros (n, 1));
%! assert (berr(2), 0);
%! for scale = [1e200, 1e-200]
%!   [xs, berrs] = selvane_toeplitz (scale * c, scale * r, b);
%!   assert (all (isfinite (xs(:))) && berrs(1) < eps);
%!   assert (xs(:, 1) * scale, x(:, 1), 1e-12 * norm (x(:, 1), inf));
%!   [xs, berrs] = selvane_toeplitz (c, r, scale * b);
%!   assert (all (isfinite (xs(:))) && berrs(1) < eps);
%!   assert (xs(:, 1) / scale, x(:, 1), 1e-12 * norm (x(:, 1), inf));
%! end

%!test
%! % A nearly singular T (prolate, w = 0.25, cond about 1e17): no silent
%! % success.  The warning says that the backward error is large, and berr
%! % is the exact one; a well-conditioned T gives no warning.
%! n = 450;
%! c = [0.5; sin(2*pi*0.25*(1:n-1)') ./ (pi*(1:n-1)')]; r = c;
%! b = ones (n, 1);
%! warning ("error", "selvane:inaccurate", "local");
%! try
%!   selvane_toeplitz (c, r, b);
%!   err = struct ("identifier", "(none)");
%! catch err
%! end
%! assert (err.identifier, "selvane:inaccurate");
%! warning ("off", "selvane:inaccurate", "local");
%! [x, berr] = selvane_toeplitz (c, r, b);
%! assert (berr > 8 * eps);
%! assert (berr, exactberr (toeplitz (c, r), x, b), 0.5 * berr);
%! warning ("error", "selvane:inaccurate", "local");
%! randn ("state", 4);
%! [c, r] = family ("real", n);
%! selvane_toeplitz (c, r, randn (n, 1));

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
