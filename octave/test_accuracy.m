function test_accuracy ()
  % The solvers' accuracy at n = 1000, as a demanding user would measure
  % it: the backward error max|b - A*x| / (||A||_inf max|x| + max|b|) with
  % the residual computed in double-double from A formed densely
  % (exact_residual), never by the solver's own product, beside that of
  % backslash on the same A.  Each family has a bound the solver must meet;
  % the table shows both errors.  Families: random real and complex, KMS,
  % Gaussian and prolate Toeplitz matrices, zero or singular leading
  % minors, Parter's 1/(i - j + 1/2), data scaled by 2^-664 and 2^664; and
  % Cauchy-like matrices, refined: well separated, concentric and
  % clustered nodes (one of cond about 1e12 with r = 4), graded columns
  % (judged componentwise, which z's entries up to 1e18 cannot swamp),
  % scaled generators and two column nodes close together.  The solver is not
  % backward stable in general: on the hardest families its error stays
  % well above backslash's, and the bounds say how far.
  n = 1000;
  warning ('off', 'selvane:inaccurate', 'local');
  warning ('off', 'Octave:singular-matrix', 'local');
  randn ('state', 21);
  toeplitzcases = {   % kind, parameter, bound on the refined backward error
    'real',      [],    1e-16
    'complex',   [],    1e-16
    'kms',       0.5,   2e-16
    'gaussian',  2.4,   5e-15      % cond about 1e12
    'gaussian',  2.6,   5e-12      % cond about 1e14
    'prolate',   0.45,  1e-13
    'parter',    [],    2e-16
    'zerominor', [],    1e-16
    'zerodiag',  [],    1e-16
  };
  cauchycases = {     % kind, parameters, r, n, measure, bound on the refined backward error
    'separated',  {},          2, 1000, 'norm', 2e-17
    'concentric', {1.02},      2, 1000, 'norm', 1e-17
    'concentric', {1.2},       2, 1000, 'norm', 4e-16    % cond about 1e19: refinement cannot gain
    'clustered',  {},          2, 1000, 'norm', 1e-17    % cond about 1e14
    'clustered',  {4, 0.03},   4, 1000, 'norm', 1e-17    % cond about 1e12
    'graded',     {},          2, 1000, 'comp', 2.5e-16  % z up to 1e18: componentwise
    'scaled',     {1e200},     2, 1000, 'norm', 1.5e-17
    'scaled',     {1e-200},    2, 1000, 'norm', 1.5e-17
    'close',      {1e-12},     2, 50,   'norm', 6e-17    % y(7) a gap d from y(3)
    'close',      {1e-15},     2, 50,   'norm', 6e-17
  };
  printf ('%-26s %10s %10s %10s %10s\n', 'n = 1000', 'first', 'refined', 'calls', 'backslash');
  groups = {};
  for i = 1:rows (toeplitzcases)
    [kind, param, bound] = toeplitzcases{i, :};
    groups(end+1, :) = {sprintf('Toeplitz %s %g', kind, param), @() toeplitzcase (n, kind, param, bound, 1)};
  end
  groups(end+1, :) = {'Toeplitz real scaled by 2^-664', @() toeplitzcase (n, 'real', [], 1e-16, 2^-664)};
  groups(end+1, :) = {'Toeplitz real scaled by 2^664', @() toeplitzcase (n, 'real', [], 1e-16, 2^664)};
  for i = 1:rows (cauchycases)
    [kind, param, r, m, measure, bound] = cauchycases{i, :};
    name = sprintf ('Cauchy-like %s %s r = %d, n = %d', kind, num2str ([param{:}]), r, m);
    groups(end+1, :) = {name, @() cauchycase (m, kind, param, r, measure, bound)};
  end
  run_groups ('test_accuracy', groups);
end

function toeplitzcase (n, kind, param, bound, scale)
  if (isempty (param))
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
  printf ('%-26s %10.1e %10.1e %10d %10.1e\n', sprintf ('%s %g', kind, param), e0, e, rows (history), ed);
  expect (all (isfinite (x)), '%s: x is not finite', kind);
  expect (e <= bound, '%s: backward error %.2e above %.0e', kind, e, bound);
  % berr is the FFT residual's, which may fall short of the exact one by its own rounding.
  expect (berr >= 0.9 * e, '%s: berr %.2e claims less than the exact %.2e', kind, berr, e);
end

function cauchycase (n, kind, param, r, measure, bound)
  if (strcmp (kind, 'close'))
    [x, y, G, B] = cauchy_family ('separated', n, r);
    y(7) = y(3) + param{1};
  else
    [x, y, G, B] = cauchy_family (kind, n, r, param{:});
  end
  b = crandn (n, 1);
  C = cauchy_like (x, y, G, B);
  z0 = selvane_solve (x, y, G, B, b, 0);
  [z, berr, history] = selvane_solve (x, y, G, B, b);
  e0 = backward (C, z0, b, measure);
  e = backward (C, z, b, measure);
  ed = backward (C, C \ b, b, measure);
  printf ('%-26s %10.1e %10.1e %10d %10.1e\n', sprintf ('Cauchy %s %s', kind, num2str ([param{:}])), e0, e, ...
          rows (history), ed);
  expect (all (isfinite (z)), '%s: z is not finite', kind);
  expect (e <= bound, '%s: %s backward error %.2e above %.0e', kind, measure, e, bound);
  if (strcmp (measure, 'norm'))
    % berr is measured on C as the generators define it; C formed in double
    % differs by its own rounding, up to about eps in this measure.
    expect (berr <= 2 * e + eps / 4 && e <= 2 * berr + eps / 4, ...
            '%s: berr %.2e against the exact %.2e', kind, berr, e);
  end
end

function e = backward (C, z, b, measure)
  % The normwise backward error (exact_residual), or the componentwise
  % max_i |b - C*z|_i / (|C|*|z| + |b|)_i with the same exact residual.
  [res, e] = exact_residual (C, z, b);
  if (strcmp (measure, 'comp'))
    e = max (abs (res) ./ (abs (C) * abs (z) + abs (b)));
  end
end
