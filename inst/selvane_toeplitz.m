function [x, berr, history, route] = selvane_toeplitz (c, r, b, steps, route, varargin)
%SELVANE_TOEPLITZ Solve a Toeplitz system T*x = b through selvane.
%   x = selvane_toeplitz(c, r, b)
%   x = selvane_toeplitz(c, r, b, steps)
%   x = selvane_toeplitz(c, r, b, steps, route)
%   [x, berr, history] = selvane_toeplitz(...)
%   [x, berr, history, route] = selvane_toeplitz(...)
%
%   T = toeplitz(c, r) is n-by-n, real or complex, with first column c and
%   first row r.  c(1) is the diagonal and r(1) is not used at all, at
%   every n: it may differ from c(1), or be Inf or NaN, with no warning
%   (where TOEPLITZ warns that the column wins).  T is never formed (but
%   for n <= 400, see Small systems).  b is an n-by-k matrix; x is n-by-k,
%   real when c, r(2:n) and b are real.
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
%   partial pivoting, backward stable, one solve: steps has no effect and
%   history has one row): there it is the faster route, LU's n^3/3
%   operations at the speed of the BLAS costing less than the two or three
%   O(n^2) solves of the refined elimination, which win as n grows (the
%   measured crossover is in bench/README.md of the source tree, "Tried
%   and not kept").  A Levinson-type solver (no
%   pivoting, O(n^2)) is faster still, but breaks down on singular leading
%   blocks and loses accuracy on indefinite T; selvane_toeplitz does
%   neither.
%
%   Routes.  route, a fifth input, is 'auto' (the default), 'superfast'
%   or 'elimination' (steps = [] before it keeps the default); the fourth output
%   says which ran: 'dense' (T\b), 'elimination', 'superfast', or
%   'superfast, then elimination' (see below).  'auto' takes T\b up to
%   n = 400, the elimination below n = 1200 and the superfast route from
%   there, on one thread (SELVANE_NUM_THREADS = 1) as on more, and for
%   the first call at an n (which builds K's bases, below) as for later
%   calls at it (which find them held): the crossover measured here,
%   where on one thread a refined solve took 0.0049 s by the elimination
%   against 0.0051 by the superfast route at n = 1000 (0.0066 for a first
%   call), 0.0061 against 0.0056 (0.0067) at 1200, 0.0143 against 0.0097
%   (0.0115) at 2000 and 1.32 s against 0.098 (0.103) at 20000.
%     The superfast route.  The indices split into the arcs of a binary
%   tree (leaves of at most 128); K(i,j) = 1/(x(i) - y(j)), which depends
%   on n alone, gets nested interpolative bases at tolerance 1e-7 (each
%   arc's rows and columns against its neighbours' and against proxy
%   points round it), and C = sum of diag(G(:,t))*K*diag(conj(B(:,t)))
%   gets bases of twice K's ranks (40 to 60 here) from them.  C is
%   factored by a ULV-type factorisation in O(n k^2): per node the LU with
%   partial pivoting of its row basis frees the rows that couple to
%   nothing outside it, and the LU with partial pivoting of those rows'
%   transpose turns the node's unknowns so that they are eliminated at
%   once; LU with partial pivoting at the root; all of it LAPACK and BLAS,
%   in single precision complex arithmetic (twice the speed, half the
%   memory).  Each solve is O(n k) after the FFTs.  K(i+a,j+a) is K(i,j)
%   times a constant (the indices taken modulo n), so nodes of one size
%   share their bases: K's take 1 to 3 ms (n = 1000 to 20000, one
%   thread) and some megabytes (5 MB at n = 10^5) and are kept for the
%   next call with the same n, whose bits are the same; the factors
%   (about 2.2 KB per unknown) for the call only.  The first solve's
%   backward error is about 1e-7; refinement as below brings it to eps's
%   level in three or four more solves.  Columns that it leaves measured
%   above 8*eps (T too ill-conditioned for single precision) are solved
%   again by the elimination up to n = 10^5 (where the elimination takes
%   some seconds on all CPUs, about a minute on one), each keeping the
%   better of its two solutions; history has the superfast rows first.
%   Beyond n = 10^5 they are solved again by the superfast route with
%   factors in double precision at tolerance 1e-12 (route 'superfast'),
%   which reaches 8*eps for T some orders of magnitude worse conditioned
%   (where memory allows: those factors take about four times the room);
%   berr and the warning say how far it got, and an exactly zero pivot
%   in double precision raises selvane:singular.  On one thread here the
%   route took 0.098 s at n = 20000 (0.103 s for the first call at an
%   n, which builds K's bases), four solves; its time grows about as n
%   (2.2 s at 10^6 on 15 CPUs, adding 2.9 GB to the peak memory).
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
%   its best solution, and a step that does not lower its backward error
%   is not kept.  Columns refine independently: one that stops is solved
%   no more while others go on.  steps = 0 (or false) turns refinement
%   off; true gives the default; steps is capped at 100 (a larger value,
%   Inf included, means 100).  A column of b that is zero has the solution
%   zero, with berr 0 and no solve.
%
%   Outputs.  berr (1-by-k) is the normwise backward error of each column
%   of x, max|b - T*x| / (||T||_inf * max|x| + max|b|), from the FFT
%   residual.  That residual is itself rounded, by up to about
%   eps*||t||_2*||x||_2 (t the 2n-1 entries of T), and cannot see a smaller
%   one: berr is the larger of the measured value and that level divided
%   like it.  A berr at that level says the backward error is at most about
%   that much, not that it was measured (it is often smaller).  history
%   holds berr after the first solve (row 1) and after each refinement
%   step (one row each), so rows(history) is the number of solves, of
%   either route; a column that has stopped repeats its berr in the later
%   rows.
%   A warning selvane:inaccurate is given when some column's backward
%   error is measured above 8*eps: x then solves exactly only a system
%   that far from T*x = b, where T\b would usually do better.  A berr at
%   the FFT residual's level is not measured and gives no warning, even
%   where that level is above 8*eps (a banded T and a smooth x, as for
%   T = eye(n) and b = ones(n, 1), put it at about sqrt(n)/2*eps).
%
%   Accuracy.  Backward errors as above, but with the residual computed
%   in double-double arithmetic from T formed densely (not by the FFTs),
%   beside T\b (LAPACK's LU with partial pivoting) and a Levinson
%   recursion (no pivoting; - where it breaks down) on the same T, for
%   the elimination (the superfast route's first solve is near 1e-7, and
%   refined it comes within a few times these on the well-conditioned
%   families, taking the elimination's result on the others; README.md
%   has its table); n = 1000 unless said, b normal random, as
%   octave/test_accuracy.m measures them:
%                                cond(T)  first    refined (solves)  T\b   Levinson
%     random real                 7e3   6.4e-15  1.2e-17 (2)  5.3e-16  1.5e-11
%     random complex              6e2   8.9e-15  1.3e-17 (2)  6.2e-16  2.1e-14
%     KMS 0.5^|i-j|               9     2.1e-14  8.1e-17 (2)  7.8e-17  5.6e-17
%     Parter 1/(i-j+1/2)          4     1.9e-14  3.8e-17 (2)  1.6e-16  2.0e-15
%     singular leading 2-by-2     7e3   5.5e-15  1.7e-17 (2)  6.3e-16  -
%     zero diagonal               7e3   4.7e-15  1.3e-17 (2)  3.7e-16  -
%     Gaussian s = 2.4            1e12  1.2e-14  2.0e-16 (2)  8.8e-17  5.0e-16
%     Gaussian s = 2.6            1e14  1.3e-14  3.1e-15 (3)  6.4e-17  6.8e-16
%     Gaussian s = 3.0            1e18  6.6e-15  3.6e-15 (2)  5.6e-17  2.9e-16
%     prolate, w = 0.45           1e17  1.6e-14  8.5e-15 (2)  5.4e-16  1.3e-14
%     prolate, w = 0.25           1e20  9.8e-15  5.6e-15 (2)  1.4e-16  3.1e-15
%     T - lambda*I, complex       1e12  9.2e-11  4.0e-16 (4)  8.9e-17  2.7e-16
%   (Gaussian exp(-k^2/(2*s^2)); lambda an eigenvalue of a complex random
%   T moved by 1e-12*||T||_1.)  Zero or tiny leading minors cost nothing:
%   the columns are pivoted.  The elimination keeps its row generators
%   orthonormal and carries the entries that close nodes would spoil (see
%   SELVANE_SOLVE), so that even on the nearly singular families its
%   first solve loses only a few digits more than T\b and refinement
%   comes to within a few times eps; on the Gaussian of s = 3 it stays at
%   about 10 times Levinson's, and berr and the warning say so.
%
%   Errors.  selvane:nargin (fewer than three or more than five inputs),
%   selvane:badArgument (an input that is not a full numeric array; steps
%   not a non-negative integer or logical scalar; route not one of the
%   three), selvane:notFinite (Inf or NaN in c, b or r(2:n)),
%   selvane:sizeMismatch (c, r not vectors of one length n; b not an
%   n-by-k matrix, the message giving its size), and selvane:singular when
%   the elimination meets an exactly zero pivot (T is singular) or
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
  if (nargin < 5)
    route = 'auto';
  end
  asked = route;
  if (nargin < 4 || (nargin == 5 && isempty (steps)))
    [c, r, b, steps] = checkinputs (c, r, b);
  else
    [c, r, b, steps] = checkinputs (c, r, b, steps);
  end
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
  % one solve costs more than it saves (bench/README.md has the figures):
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
  t = prepare (scaled (c, -e), scaled (r, -e), allreal, strcmp (route, 'superfast'));
  bs = scaled (b(:, live), -f);
  measured = false (1, k);
  if (strcmp (route, 'dense'))
    xs = densesolve (t, bs);
    [~, berr(live), measured(live)] = residual (t, xs, bs);
    h = berr(live);
  elseif (strcmp (route, 'superfast'))
    [xs, berr(live), h, route, measured(live)] = refinesuperfast (t, bs, steps, n <= 1e5);
  else
    [xs, berr(live), h, measured(live)] = refine (@(d) solve (t, d), @(y, d) residual (t, y, d), bs, steps);
  end
  x(:, live) = scaled (xs, f - e);
  history = zeros (rows (h), k);
  history(:, live) = h;
  inaccurate (berr, measured, rows (history));
end

% The refinement loop, the warning and the input checks call no other
% function of this file (the input checks only the private checksteps):
% the self-tests at its end define them from its text and drive them with
% synthetic solves, residuals and backward errors, so that their rules
% are checked apart from the numerics.

function inaccurate (berr, measured, solves)
  % The warning that some column's backward error is measured (its
  % residual seen above the FFT's rounding) and exceeds 8*eps.
  large = berr > 8 * eps & measured;
  if (any (large))
    warning ('selvane:inaccurate', ...
             ['selvane_toeplitz: backward error %.1e after %d solves: x is the exact solution only ' ...
              'of a system that far from T*x = b (T ill-conditioned or nearly singular)'], ...
             max (berr(large)), solves);
  end
end

function n = densemost ()
  % Up to this order T\b, T formed densely, is faster than the elimination
  % on the generators (measured on one thread; see the help, Small
  % systems), and backward stable.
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

function [x, berr, history, seen] = refine (solve, residual, b, steps)
  % The first solve, then refinement column by column: a column is solved
  % again on its residual while its backward error halves at each step and
  % is still above what the FFT residual can see; each keeps its best x.
  % solve (d) solves T*x = d for the columns of d; residual (x, d) gives
  % d - T*x, the backward error of each column and where the residual
  % rose above its rounding (seen, returned for the x kept).
  x = solve (b);
  [res, berr, seen] = residual (x, b);
  history = berr;
  active = seen;
  for s = 1:steps
    a = find (active);
    if (isempty (a))
      break;
    end
    xs = x(:, a) + solve (res(:, a));
    [ress, berrs, seens] = residual (xs, b(:, a));
    better = berrs < berr(a);
    halved = berrs <= berr(a) / 2;
    keep = a(better);
    x(:, keep) = xs(:, better);
    res(:, keep) = ress(:, better);
    berr(keep) = berrs(better);
    seen(keep) = seens(better);
    active(a) = halved & seens;
    history(end+1, :) = berr;
  end
end

function x = solve (t, b)
  % T*x = b as C*z = F*b with C = F*T*D*inv(F) and x = D*inv(F)*z.
  try
    if (isfield (t, 'superfast') && t.superfast)
      z = hsssolve (2, fft (tocomplex (b, t.complexfft), [], 1));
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
    error ('selvane:singular', ['selvane_toeplitz: T is singular to working precision: its condition number is ' ...
           'beyond 1/eps, so that its pivots fell so small that the solution overflowed; ' ...
           'no solution in double precision would mean anything']);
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
  tx = ifft (t.col .* fft (tocomplex ([x; zeros(size (x))], t.complexfft), [], 1), [], 1);
  tx = tx(1:n, :);
  if (t.real)
    tx = real (tx);
  end
  res = b - tx;
  ax = abs (x);
  scale = t.norm * max (ax, [], 1) + max (abs (b), [], 1);
  measured = max (abs (res), [], 1) ./ scale;
  level = eps * t.norm2 * sqrt (sum (ax .^ 2, 1)) ./ scale;
  seen = measured > level;
  berr = max (measured, level);
end

function t = prepare (c, r, allreal, superfast)
  % What every solve and residual needs: the Cauchy-like form of T, the
  % circulant that holds T, and the norms of T.  For the superfast route
  % every transform of the call is of complex data (real data made
  % complex): FFTW plans a transform of real data at a new length in
  % about 3 ms at n = 20000, one of complex data in a tenth of that, and
  % at that length they run about as fast; and the nodes x and y are left
  % out (hsssolve forms its own).  The elimination (alone or after the
  % superfast route) keeps the transforms of real data, and its bits.
  t.complexfft = superfast;
  [t.x, t.y, t.G, t.B, t.theta] = cauchyform (c, r, superfast);
  n = numel (c);
  t.col = fft (tocomplex ([c; 0; r(n:-1:2)], superfast));
  t.norm = infnorm (c, r);
  t.norm2 = norm ([c; r(2:n)]);
  t.real = allreal;
  t.c = c;
  t.r = r;
end

function a = tocomplex (a, yes)
  % a as complex data when yes (its transform then planned as complex).
  if (yes && isreal (a))
    a = complex (a);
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

function [x, y, G, B, theta] = cauchyform (c, r, superfast)
  % The displacement Z1*T - T*Zm1, for the shifts Z1 (corner entry 1) and
  % Zm1 (corner -1), lives in the first row and the last column of T's
  % size: it is g1*h1' + g2*h2' with g1 = e1, h2 = en.  F*Z1*inv(F) =
  % diag(x), and Zm1 = D*Z1*inv(D)/theta(2) gives F*inv(D)*Zm1*D*inv(F) =
  % diag(y).  So C = F*T*D*inv(F) has
  %   diag(x)*C - C*diag(y) = (F*[g1 g2]) * (F*D'*[h1 h2]/n)'.
  n = numel (c);
  j = (0:n-1)';
  theta = exp (1i * pi * j / n);
  x = []; y = [];
  if (~superfast)
    x = exp (-2i * pi * j / n);
    y = exp (-1i * pi * (2*j + 1) / n);
  end
  first = [c(n:-1:2) - r(2:n); 2 * c(1)];   % row 1 of the displacement, g1 = e1
  last = [0; r(n:-1:2) + c(2:n)];           % column n below row 1, h2 = en
  G = [ones(n, 1), fft(tocomplex (last, superfast))];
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
  % The order from which the superfast route is the faster for a refined
  % solve of one right-hand side, as bench/toeplitz_routes.m measures it
  % (its figures are in bench/README.md; on another CPU the crossover may
  % lie elsewhere).  Here it is the same on one thread and on more
  % (threads), where at these orders neither route gains much from more,
  % and for a first call at an n as for later ones: building K's bases
  % (1 to 2 ms) leaves the first call within 1.2 times the elimination's
  % time from this n on.
  n = 1200;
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

function [tol, leaf] = superfastparameters (precision)
  % The compression's tolerance and leaf size, chosen by measurement
  % (bench/README.md).  With factors in single precision (precision 1),
  % which add an error of their own near 1e-7, a tighter tolerance costs
  % rank and time and saves no solve.  The second try, in double, is for
  % T too ill-conditioned for that: each step of refinement shrinks the
  % error by a factor of about tol*cond(T), so its tolerance is much
  % tighter.
  if (precision)
    tol = 1e-7;
  else
    tol = 1e-12;
  end
  leaf = 128;
end

function [x, berr, history, route, seen] = refinesuperfast (t, b, steps, fallback)
  % The superfast route, refined as the elimination is.  Its factors are
  % computed in single precision; columns that refinement leaves measured
  % above 8*eps (all of them, when single precision met a zero pivot or
  % overflowed) are solved again: with fallback by the elimination, else
  % with superfast factors in double precision.  Each column keeps the
  % better of its solutions; when refinement is off there is no second
  % try but for such a failure.  history holds the rows of both tries in
  % turn, a column not in the second repeating its berr.
  route = 'superfast';
  k = columns (b);
  x = zeros (size (b)); berr = inf (1, k); seen = true (1, k); history = zeros (0, k);
  todo = 1:k;
  for precision = [1, -fallback]        % single, then the elimination (-1) or double (0)
    if (isempty (todo))
      break;
    end
    t.superfast = precision >= 0;
    if (t.superfast)
      [tol, leaf] = superfastparameters (precision);
      try
        s = hsssolve (1, t.G, t.B, tol, leaf, threadsasked (), precision);
      catch err
        if (precision == 0 && strcmp (err.identifier, 'selvane:outOfMemory'))
          break;                       % no room for factors in double: the first try's x stands
        end
        if (~any (strcmp (err.identifier, {'Octave:undefined-function', 'MATLAB:UndefinedFunction'})))
          rethrow (err);
        end
        route = 'elimination';         % not built here (no LAPACK): the elimination only
        t = prepare (t.c, t.r, t.real, false);
        [x, berr, history, seen] = refine (@(d) solve (t, d), @(y, d) residual (t, y, d), b, steps);
        return;
      end
      if (s(1))                        % an exactly zero pivot in the factorisation
        hsssolve (0);
        if (precision == 0 && ~fallback)
          error ('selvane:singular', 'selvane_toeplitz: T is singular (the superfast factorisation met an exactly zero pivot)');
        end
        continue;
      end
      drop = onCleanup (@() hsssolve (0));
    else
      route = 'superfast, then elimination';
      t = prepare (t.c, t.r, t.real, false);
      t.superfast = false;
    end
    try
      [xs, bs, hs, ss] = refine (@(d) solve (t, d), @(y, d) residual (t, y, d), b(:, todo), steps);
    catch err
      if (precision ~= 1 || ~strcmp (err.identifier, 'selvane:singular'))
        rethrow (err);
      end
      xs = x(:, todo); bs = inf (size (todo)); hs = zeros (0, numel (todo)); ss = true (size (todo));
    end
    clear drop;
    better = bs < berr(todo);
    x(:, todo(better)) = xs(:, better);
    seen(todo(better)) = ss(better);
    more = repmat (berr, rows (hs), 1);
    more(:, todo) = min (hs, berr(todo));
    berr(todo(better)) = bs(better);
    history = [history; more];
    failed = isinf (berr(todo));
    todo = todo(failed | (berr(todo) > 8 * eps & seen(todo) & steps > 0));
  end
end

function [c, r, b, steps] = checkinputs (c, r, b, steps)
  % c, r and b as double columns and matrix, with r(1) = c(1) (r(1) is not
  % used, so neither checked nor warned about), and steps as a count: the
  % default (steps omitted or true) is 10, and any count above 100 (Inf
  % too) is 100.
  if (nargin < 4)
    steps = true;
  end
  names = {'c', 'r', 'b'};
  args = {c, r, b};
  for i = 1:3
    a = args{i};
    if (~isnumeric (a) || issparse (a))
      error ('selvane:badArgument', 'selvane_toeplitz: %s must be a full numeric array', names{i});
    end
    a = double (a);
    used = a(:);
    if (i == 2 && ~isempty (used))
      used = used(2:end);
    end
    if (~all (isfinite (used)))
      error ('selvane:notFinite', 'selvane_toeplitz: %s must be finite (no Inf or NaN)', names{i});
    end
    args{i} = a;
  end
  [c, r, b] = args{:};
  if ((~isvector (c) && ~isempty (c)) || (~isvector (r) && ~isempty (r)) || numel (c) ~= numel (r))
    error ('selvane:sizeMismatch', 'selvane_toeplitz: c and r must be vectors of one length');
  end
  n = numel (c);
  c = c(:); r = r(:);
  if (n > 0)
    r(1) = c(1);
  end
  if (ndims (b) > 2)
    shape = sprintf ('x%d', size (b));
    error ('selvane:sizeMismatch', 'selvane_toeplitz: b must be an n-by-k matrix with n = %d rows, not %s', ...
           n, shape(2:end));
  end
  if (size (b, 1) ~= n)
    error ('selvane:sizeMismatch', 'selvane_toeplitz: b needs %d rows, not %d', n, size (b, 1));
  end
  steps = checksteps (steps, 'selvane_toeplitz');
end

%!function varargout = fromprivate (f, varargin)
%!  % f (a handle or the name of a function) called on varargin from the
%!  % solvers' private folder, where alone its functions are seen by name.
%!  here = cd (fullfile (fileparts (which ("selvane_toeplitz")), "private"));
%!  back = onCleanup (@() cd (here));
%!  [varargout{1:max (nargout, 1)}] = feval (f, varargin{:});
%!endfunction

%!function e = exactberr (A, x, b)
%!  % max|b - A*x| / (||A||_inf max|x| + max|b|) for each column, with
%!  % b - A*x in double-double (the solvers' private exact_residual): right
%!  % to about 1e-30 of |A|*|x|, whatever the solver did.
%!  [~, e] = fromprivate ("exact_residual", A, x, b);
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
%!    case "shifted"             % complex, less an eigenvalue moved by 1e-12*||T||_1: cond about 1e12
%!      c = cr (n); r = cr (n); r(1) = c(1);
%!      T = toeplitz (c, r);
%!      c(1) -= eig (T)(1) + 1e-12 * norm (T, 1);
%!  end
%!  r(1) = c(1);
%!endfunction

%!function f = internal (name)
%!  % The function name of selvane_toeplitz.m, defined at the command line
%!  % from the file's own text (as __selvane_toeplitz_name__), so that a
%!  % test drives the code itself with synthetic solves, residuals and
%!  % backward errors.
%!  text = fileread (which ("selvane_toeplitz"));
%!  code = regexp (text, ["^function [^\\n]*\\b" name " \\(.*?^end$"], "match", "once", "lineanchors");
%!  assert (! isempty (code), "selvane_toeplitz.m has no function %s", name);
%!  newname = ["__selvane_toeplitz_" name "__"];
%!  eval (regexprep (code, ["\\b" name "\\b"], newname, "once"));
%!  f = str2func (newname);
%!endfunction

%!function [res, berr, seen] = scripted (seq, floors, x, b)
%!  % A residual for the refinement loop on 1-by-k data: b holds the column
%!  % numbers, x the number of solves that made each column's solution,
%!  % and column j's backward error after m solves is seq{j}(m), seen
%!  % where it is above floors(j).  The residual passed on is b again, so
%!  % that each solve (ones) adds one solve to x.
%!  res = b;
%!  berr = arrayfun (@(j, m) seq{j}(min (m, end)), b, x);
%!  seen = berr > floors(b);
%!endfunction

%!function [x, berr, history, seen] = refined (seq, floors, steps)
%!  % The refinement loop of selvane_toeplitz on scripted backward errors.
%!  refine = internal ("refine");
%!  [x, berr, history, seen] = refine (@(d) ones (size (d)), @(x, b) scripted (seq, floors, x, b), ...
%!                               1:numel (seq), steps);
%!endfunction

%!function v = floorof (c, r, x, b)
%!  % The level below which the FFT residual of selvane_toeplitz sees
%!  % nothing, eps*||t||_2*||x||_2 over the backward error's denominator,
%!  % from the data as given (t the 2n-1 entries of T).
%!  n = numel (c);
%!  T = toeplitz (c, [c(1); r(2:n)]);
%!  v = eps * norm ([c; r(2:n)]) * sqrt (sum (abs (x) .^ 2, 1)) ...
%!      ./ (norm (T, inf) * max (abs (x), [], 1) + max (abs (b), [], 1));
%!endfunction

%!test
%! % Random and classic hard families against T formed densely, with the
%! % residual computed exactly: refined, the backward error of every column
%! % is within its bound, and within a few times that of T\b where T is
%! % well conditioned; berr never claims much less than the exact backward
%! % error, nor more than twice it or its floor, and is never below the
%! % floor (which several columns reach); x is real for real data.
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
%! atfloor = 0;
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
%!   level = floorof (c, r, x, b);
%!   assert (all (berr >= level * (1 - 1e-12)), "%s: berr %g below its floor %g", name, min (berr), min (level));
%!   atfloor += sum (berr <= level * (1 + 1e-12));
%! end
%! assert (atfloor >= 5);

%!test
%! % The route: up to n = 400 T is formed and T\b taken, one solve and no
%! % refinement, at the backward error of LU with partial pivoting (from
%! % exact residuals); from n = 401 the elimination on the generators,
%! % which refines a random T at least once; berr on both never below its
%! % floor.
%! randn ("state", 12);
%! warning ("off", "selvane:inaccurate", "local");
%! cases = {   % n, steps, solves
%!   1,   10, @(s) s == 1
%!   2,   10, @(s) s == 1
%!   7,   10, @(s) s == 1
%!   400, 10, @(s) s == 1
%!   401, 10, @(s) s >= 2
%!   401,  0, @(s) s == 1
%! };
%! for i = 1:rows (cases)
%!   [n, steps, solves] = cases{i, :};
%!   [c, r] = family ("complex", n);
%!   b = 1e-3 * randn (n, 2);
%!   [x, berr, history] = selvane_toeplitz (c, r, b, steps);
%!   e = exactberr (toeplitz (c, r), x, b);
%!   assert (solves (rows (history)), "n = %d, steps %d: %d solves", n, steps, rows (history));
%!   if (n <= 400)
%!     assert (all (e <= 8 * eps), "n = %d: T\\b's backward error %g", n, max (e));
%!   end
%!   assert (all (berr >= 0.9 * e & (berr < 8 * eps | steps == 0)), "n = %d: berr %g for %g", n, max (berr), max (e));
%!   assert (all (berr >= floorof (c, r, x, b) * (1 - 1e-12)), "n = %d: berr %g below its floor", n, min (berr));
%! end

%!test
%! % Refinement on a complex T shifted next to one of its eigenvalues
%! % (cond 1e12), which needs several steps from its first solve to eps's
%! % level: off with steps = 0 or false (one solve); true is the default,
%! % and Inf the cap of 100, which this T does not reach; berr never grows,
%! % and a column improves on a step only when the step before at least
%! % halved its berr.
%! randn ("state", 5);
%! n = 600;
%! [c, r] = family ("shifted", n);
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
%! improved = diff (history(2:end, :)) < 0;
%! assert (all (history(2:end-1, :)(improved) <= history(1:end-2, :)(improved) / 2));
%! assert (all (exactberr (T, x, b) < 8 * eps) && all (exactberr (T, x0, b) > 100 * eps));
%! for steps = {true, Inf, 100}
%!   [xs, berrs, historys] = selvane_toeplitz (c, r, b, steps{1});
%!   assert ({xs, berrs, historys}, {x, berr, history});
%! end
%! [~, ~, history2] = selvane_toeplitz (c, r, b, 1);
%! assert (rows (history2), 2);

%!test
%! % The rules of the refinement loop itself, on scripted backward errors
%! % (seq: after 1, 2, ... solves; floor: the level the residual sees) and
%! % steps: a column goes on while a step at least halves its berr and
%! % stays above the floor, keeps a step only when it lowers berr, and
%! % stops at steps; each column alone as in a call with the others.
%! % Expected: the solves that made the x kept, and history.
%! h = 2 .^ -(0:200);
%! cases = {     % seq, floor, steps, solves kept, history
%!   [1 .5 .25 .2 .1],   0,    10,  4,   [1 .5 .25 .2]'      % exact halves go on; less than half is kept, and stops
%!   [1 .6 .1],          0,    10,  2,   [1 .6]'
%!   [1 .4 .6 .1],       0,    10,  2,   [1 .4 .4]'          % a worse step is not kept
%!   [1 1 .1],           0,    10,  1,   [1 1]'              % nor an equal one
%!   [1 .5 .25 .125],    .3,   10,  3,   [1 .5 .25]'         % the floor stops it
%!   [1 .5 .25 .125],    .2,   10,  4,   [1 .5 .25 .125]'    % above the floor goes on
%!   [1e-3 1e-4],        1e-2, 10,  1,   1e-3                % below the floor at once
%!   h,                  0,    10,  11,  h(1:11)'            % the cap, steps
%!   h,                  0,    3,   4,   h(1:4)'
%!   h,                  0,    0,   1,   1
%!   h,                  0,    100, 101, h(1:101)'
%! };
%! for i = 1:rows (cases)
%!   [seq, fl, steps, solves, history] = cases{i, :};
%!   [x, berr, hist, seen] = refined ({seq}, fl, steps);
%!   assert (isequal ({x, berr, hist, seen}, {solves, history(end), history, history(end) > fl}), ...
%!           "case %d: x from %d solves, berr %g, history %s", i, x, berr, mat2str (hist'));
%! end
%! % All columns of one steps count in one call: each as alone, and a
%! % column that has stopped repeats its berr in the later rows.
%! for steps = [3 10]
%!   pick = find ([cases{:, 3}] == steps);
%!   [x, berr, hist] = refined (cases(pick, 1)', [cases{pick, 2}], steps);
%!   for j = 1:numel (pick)
%!     [xj, berrj, histj] = refined (cases(pick(j), 1), cases{pick(j), 2}, steps);
%!     tail = repmat (histj(end), rows (hist) - rows (histj), 1);
%!     assert (isequal ({x(j), berr(j), hist(:, j)}, {xj, berrj, [histj; tail]}), "steps %d, column %d", steps, j);
%!   end
%! end

%!test
%! % The steps a call may take: the default (steps omitted, or true) is
%! % 10, false is 0, and any count above 100 (Inf too) is 100, which the
%! % refinement loop then takes in full where every step halves berr.
%! checkinputs = internal ("checkinputs");
%! cases = {     % steps given ({} for none), steps taken
%!   {}, 10;  {true}, 10;  {false}, 0;  {0}, 0;  {1}, 1;  {int8(7)}, 7;  {single(2)}, 2;
%!   {99}, 99;  {100}, 100;  {101}, 100;  {1e6}, 100;  {Inf}, 100
%! };
%! for i = 1:rows (cases)
%!   [given, taken] = cases{i, :};
%!   [~, ~, ~, steps] = fromprivate (checkinputs, 1, 1, 1, given{:});
%!   assert (isequal (steps, taken), "case %d: %g steps", i, steps);
%!   [~, ~, history] = refined ({2 .^ -(0:300)}, 0, steps);
%!   assert (rows (history), taken + 1);
%! end

%!test
%! % The warning selvane:inaccurate: given when some column's backward
%! % error is measured (its residual seen above the FFT's rounding) and
%! % exceeds 8*eps, not at 8*eps or below, nor for a berr at the FFT's
%! % level, however large; its message gives the largest measured berr and
%! % the solves.
%! inaccurate = internal ("inaccurate");
%! just = 8 * eps;
%! cases = {     % berr, measured, warned
%!   [],                       [],           false
%!   0,                        true,         false
%!   just,                     true,         false
%!   [just, 0, just],          [true true true], false
%!   just * (1 - eps),         true,         false
%!   just * (1 + eps),         true,         true
%!   [0, just * (1 + eps)],    [true true],  true
%!   [just, 9 * eps],          [true true],  true
%!   1e-14,                    true,         true
%!   1e-12,                    true,         true
%!   1e-12,                    false,        false
%!   [1e-12, 9 * eps],         [false true], true
%!   [1e-12, 7 * eps],         [false true], false
%! };
%! warning ("error", "selvane:inaccurate", "local");   % raised, so that it can be caught
%! for i = 1:rows (cases)
%!   [berr, measured, warned] = cases{i, :};
%!   err = struct ("identifier", "", "message", "");
%!   try
%!     inaccurate (berr, measured, 3);
%!   catch err
%!   end
%!   assert (strcmp (err.identifier, "selvane:inaccurate") == warned, "case %d: warning '%s'", i, err.message);
%!   if (warned)
%!     largest = sprintf ("%.1e after 3 solves", max (berr(measured)));
%!     assert (! isempty (strfind (err.message, largest)), err.message);
%!   end
%! end

%!test
%! % The warning on real systems: given exactly where some column's berr
%! % exceeds 8*eps above its floor (a random T, first solve and refined),
%! % and not for a banded T and smooth b whose berr sits at its floor
%! % above 8*eps while the exact backward error is below it (T = I and b
%! % of ones: the floor sqrt(n)/2*eps, the exact backward error below
%! % 2*eps).
%! randn ("state", 4);
%! [c, r] = family ("real", 450);
%! n = 1000;
%! cases = {     % c, r, b, steps
%!   c, r, randn(450, 2), 0
%!   c, r, randn(450, 2), 10
%!   [1; zeros(n-1, 1)], zeros(n, 1), ones(n, 1), 10
%!   [2; 1; zeros(n-2, 1)], [2; 0.5; zeros(n-2, 1)], ones(n, 1), 10
%!   [1; zeros(399, 1)], zeros(400, 1), ones(400, 1), 10                 % T\b's route
%! };
%! warning ("error", "selvane:inaccurate", "local");
%! for i = 1:rows (cases)
%!   [c, r, b, steps] = cases{i, :};
%!   warning ("off", "selvane:inaccurate", "local");
%!   [x, berr] = selvane_toeplitz (c, r, b, steps);
%!   warning ("error", "selvane:inaccurate", "local");
%!   above = berr > 8 * eps & berr > floorof (c, r, x, b) * (1 + 1e-9);
%!   err = struct ("identifier", "", "message", "");
%!   try
%!     selvane_toeplitz (c, r, b, steps);
%!   catch err
%!   end
%!   assert (strcmp (err.identifier, "selvane:inaccurate") == any (above), "case %d: berr %g: '%s'", i, max (berr), err.message);
%!   if (i >= 3)
%!     e = exactberr (toeplitz (c, r), x, b);
%!     assert (berr > 8 * eps && e < 8 * eps, "case %d: berr %g, exact %g", i, berr, e);
%!   end
%!   if (all (c(2:end) == 0))
%!     assert (abs (berr / (sqrt (numel (b)) / 2 * eps) - 1) < 0.01 && e < 2 * eps, "case %d: berr %g, exact %g", i, berr, e);
%!   end
%! end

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
%! % A nearly singular T (Gaussian, s = 3.5, cond beyond 1e18), whose
%! % refined backward error stays above 8*eps: no silent success.  The
%! % warning says that the backward error is large, and berr is the exact
%! % one; a well-conditioned T gives no warning.
%! n = 800;
%! c = exp (-(0:n-1)' .^ 2 / (2 * 3.5^2)); r = c;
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
%! % r(1) is not used, at every n, on either route: one that differs from
%! % c(1), is Inf or NaN, or is complex while the rest is real gives the
%! % very result of r(1) = c(1), and no warning of any kind.
%! randn ("state", 3);
%! for n = [1 3 400 401]
%!   [c, r] = family ("real", n);
%!   b = randn (n, 1);
%!   [x, berr, history] = selvane_toeplitz (c, r, b);
%!   for first = {c(1) + 1, -c(1), NaN, Inf, -Inf, 1i}
%!     r(1) = first{1};
%!     lastwarn ("");
%!     [xr, berrr, historyr] = selvane_toeplitz (c, r, b);
%!     assert ({xr, berrr, historyr}, {x, berr, history}, 0);
%!     assert (isreal (xr));
%!     [msg, id] = lastwarn ();
%!     assert (isempty (msg) && isempty (id), "n = %d, r(1) = %g: warning %s (%s)", n, first{1}, msg, id);
%!   end
%! end

%!test
%! % Empty systems and refused inputs, with their identifiers; a b of more
%! % than two dimensions is named by its size.
%! assert (size (selvane_toeplitz (zeros (0, 1), zeros (0, 1), zeros (0, 2))), [0 2]);
%! [x, berr] = selvane_toeplitz ([1; 2], [1; 3], zeros (2, 0));
%! assert ({size(x), size(berr)}, {[2 0], [1 0]});
%! c = [4; 1; 2]; r = [4; 3; 1]; b = [1; 2; 3];
%! cases = {
%!   "selvane:nargin",       {}
%!   "selvane:nargin",       {c}
%!   "selvane:nargin",       {c, r}
%!   "selvane:nargin",       {c, r, b, 10, "auto", 1}
%!   "selvane:nargin",       {c, r, b, 10, "auto", 1, 2}
%!   "selvane:badArgument",  {c, r, b, 10, 1}
%!   "selvane:badArgument",  {c, r, b, 10, "fastest"}
%!   "selvane:badArgument",  {c, r, "abc"}
%!   "selvane:badArgument",  {c, {r}, b}
%!   "selvane:badArgument",  {c, r, b, -1}
%!   "selvane:badArgument",  {c, r, b, 1.5}
%!   "selvane:badArgument",  {c, r, b, NaN}
%!   "selvane:badArgument",  {c, r, b, [1 2]}
%!   "selvane:badArgument",  {c, r, b, 1i}
%!   "selvane:notFinite",    {[4; NaN; 2], r, b}
%!   "selvane:notFinite",    {[Inf; 1; 2], r, b}
%!   "selvane:notFinite",    {c, [4; 3; NaN], b}
%!   "selvane:notFinite",    {c, r, [1; Inf; 3]}
%!   "selvane:sizeMismatch", {c, r(1:2), b}
%!   "selvane:sizeMismatch", {c, r, b(1:2)}
%!   "selvane:sizeMismatch", {[c, c], [r, r], b}
%!   "selvane:sizeMismatch", {c, r, ones(3, 1, 2)}
%!   "selvane:singular",     {zeros(3, 1), zeros(3, 1), b}
%! };
%! for i = 1:rows (cases)
%!   [id, args] = cases{i, :};
%!   try
%!     selvane_toeplitz (args{:});
%!     err = struct ("identifier", "(none)", "message", "");
%!   catch err
%!   end
%!   assert (strcmp (err.identifier, id), "case %d: %s, expected %s", i, err.identifier, id);
%! end
%! try
%!   selvane_toeplitz (c, r, ones (3, 2, 4));
%! catch err
%! end
%! assert (err.message, "selvane_toeplitz: b must be an n-by-k matrix with n = 3 rows, not 3x2x4");
