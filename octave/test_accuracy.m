function test_accuracy ()
  % The solvers' accuracy, as a demanding user would measure it: the
  % backward error max|b - A*x| / (||A||_inf max|x| + max|b|) with the
  % residual computed in double-double from A formed densely
  % (exact_residual), never by the solver's own product, beside that of
  % backslash on the same A and, for Toeplitz matrices, of a Levinson
  % recursion (bench/toeplitz_levinson.cpp, when built).  n = 1000 unless
  % said.  Each case has bounds on the first solve and on the refined one,
  % each a small factor above what the solver reaches (a regression shows)
  % or at the level it must keep; on the Toeplitz families the refined
  % error is also at most 5 times Levinson's, or 2e-16 (not on Gaussian
  % s = 3, where it is about 10 times).  Families: random
  % real and complex, KMS, Gaussian and prolate Toeplitz matrices, a
  % shifted one nearly singular, zero or singular leading minors, Parter's
  % 1/(i - j + 1/2), data scaled by 2^-664 and 2^664; Cauchy-like matrices
  % with well separated, concentric and clustered nodes, graded columns,
  % scaled generators, and two column nodes a tiny gap apart.
  warning ('off', 'selvane:inaccurate', 'local');
  warning ('off', 'Octave:singular-matrix', 'local');
  randn ('state', 21);
  levinson = exist ('toeplitz_levinson') == 3;
  toeplitzcases = {   % kind, parameter, n, bounds on the first solve and the refined one, whether 5 x Levinson's holds
    'real',      [],    1000, 2e-14, 5e-17, true
    'complex',   [],    1000, 3e-14, 5e-17, true
    'kms',       0.5,   1000, 6e-14, 2.5e-16, true
    'gaussian',  2.4,   1000, 4e-14, 5e-16, true    % cond about 1e12
    'gaussian',  2.6,   1000, 4e-14, 1e-14, true    % cond about 1e14
    'gaussian',  3.0,   1000, 3e-14, 1.2e-14, false % cond about 1e18: about 10 x Levinson's
    'gaussian',  3.0,   3000, 1e-13, 2e-14, false
    'prolate',   0.45,  1000, 5e-14, 3e-14, true
    'prolate',   0.25,  1000, 1e-13, 1.7e-14, true  % cond about 1e20
    'shifted',   1e-12, 1000, 3e-10, 5e-16, true    % T - lambda*I, cond about 1e12
    'parter',    [],    1000, 6e-14, 1e-16, true
    'zerominor', [],    1000, 2e-14, 5e-17, true
    'zerodiag',  [],    1000, 2e-14, 5e-17, true
  };
  cauchycases = {     % kind, parameter, n, bound
    'separated',  [],     1000, 1.3e-15
    'concentric', 1.02,   1000, 8e-16
    'concentric', 1.2,    1000, 5e-16
    'clustered',  [],     1000, 1.2e-15    % cond about 1e17
    'graded',     [],     1000, 1e-31
    'scaled',     1e200,  1000, 6e-16
    'scaled',     1e-200, 1000, 7e-16
    'gap',        1e-12,  50,   1e-15      % y(7) = y(3) + 1e-12
    'gap',        1e-15,  50,   1e-15
  };
  printf ('%-28s %10s %10s %6s %10s %10s\n', '', 'first', 'refined', 'solves', 'backslash', 'Levinson');
  groups = {};
  for i = 1:rows (toeplitzcases)
    [kind, param, n, b0, b1, lev] = toeplitzcases{i, :};
    groups(end+1, :) = {sprintf('Toeplitz %s %g, n = %d', kind, param, n), ...
                        @() toeplitzcase (n, kind, param, b0, b1, 1, levinson, lev)};
  end
  groups(end+1, :) = {'Toeplitz real scaled by 2^-664', @() toeplitzcase (1000, 'real', [], 2e-14, 5e-17, 2^-664, false, false)};
  groups(end+1, :) = {'Toeplitz real scaled by 2^664', @() toeplitzcase (1000, 'real', [], 2e-14, 5e-17, 2^664, false, false)};
  for i = 1:rows (cauchycases)
    [kind, param, n, bound] = cauchycases{i, :};
    groups(end+1, :) = {sprintf('Cauchy-like %s %g', kind, param), @() cauchycase (n, kind, param, bound)};
  end
  run_groups ('test_accuracy', groups);
end

function toeplitzcase (n, kind, param, bound0, bound1, scale, levinson, withinfive)
  if (strcmp (kind, 'shifted'))
    % Complex random T shifted by one of its eigenvalues moved by param*||T||: cond about 1/param.
    [c, r] = toeplitz_family ('complex', n);
    T = toeplitz (c, r);
    lambda = eig (T)(1) + param * norm (T, 1);
    c(1) -= lambda; r(1) = c(1);
  elseif (isempty (param))
    [c, r] = toeplitz_family (kind, n);
  else
    [c, r] = toeplitz_family (kind, n, param);
  end
  b = randn (n, 1);
  T = toeplitz (c, r);
  x0 = selvane_toeplitz (scale * c, scale * r, b, 0);
  [x, berr, history] = selvane_toeplitz (scale * c, scale * r, b);
  % The backward error does not change with the scale: measure on T.
  [~, e0] = exact_residual (T, scale * x0, b);
  [~, e] = exact_residual (T, scale * x, b);
  [~, ed] = exact_residual (T, T \ b, b);
  el = NaN;
  if (levinson)
    try
      [~, el] = exact_residual (T, toeplitz_levinson (c, r, b), b);
    catch
      el = NaN;   % a singular leading block stops the recursion
    end
  end
  printf ('%-28s %10.1e %10.1e %6d %10.1e %10.1e\n', sprintf ('%s %g n=%d', kind, param, n), e0, e, ...
          rows (history), ed, el);
  expect (all (isfinite (x)), '%s: x is not finite', kind);
  expect (e0 <= bound0, '%s: first backward error %.2e above %.0e', kind, e0, bound0);
  expect (e <= bound1, '%s: refined backward error %.2e above %.0e', kind, e, bound1);
  if (withinfive && isfinite (el))
    expect (e <= max (5 * el, 2e-16), '%s: refined backward error %.2e above 5 x Levinson''s %.2e', kind, e, el);
  end
  % berr is the FFT residual's, which may fall short of the exact one by its own rounding.
  expect (berr >= 0.9 * e, '%s: berr %.2e claims less than the exact %.2e', kind, berr, e);
end

function cauchycase (n, kind, param, bound)
  if (strcmp (kind, 'gap'))
    % The prototype's case: x on the unit circle, y on the circle of radius 1.2, y(7) moved to y(3) + gap.
    x = exp (2i*pi*(0:n-1)'/n);
    y = 1.2 * exp (2i*pi*((0:n-1)' + 0.5)/n);
    y(7) = y(3) + param;
    G = crandn (n, 2); B = crandn (n, 2);
  elseif (isempty (param))
    [x, y, G, B] = cauchy_family (kind, n, 2);
  else
    [x, y, G, B] = cauchy_family (kind, n, 2, param);
  end
  b = crandn (n, 1);
  C = cauchy_like (x, y, G, B);
  z = selvane_solve (x, y, G, B, b);
  [~, e] = exact_residual (C, z, b);
  [~, ed] = exact_residual (C, C \ b, b);
  printf ('%-28s %10.1e %10s %6d %10.1e\n', sprintf ('Cauchy %s %g', kind, param), e, '', 1, ed);
  expect (all (isfinite (z)), '%s: z is not finite', kind);
  expect (e <= bound, '%s: backward error %.2e above %.0e', kind, e, bound);
end
