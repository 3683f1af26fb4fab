function test_exact_residual (part)
  % exact_residual on residuals known exactly, its rows-function path, the
  % row functions for Toeplitz and Cauchy-like matrices, and, when
  % toeplitz_levinson.mex is on the path, the Levinson solver checked with
  % them.  test_exact_residual ('residual') runs the first three groups
  % alone, test_exact_residual ('levinson') the Levinson solver's alone,
  % and exits with status 77 (a skip for ctest) when its module is not on
  % the path.
  if (nargin < 1)
    part = 'both';
  end
  rand ('seed', 11); randn ('seed', 11);
  groups = cell (0, 2);
  if (! strcmp (part, 'levinson'))
    groups = [groups; {
      'exact residuals where the double residual has cancelled', @cancellation
      'a rows function gives what the whole matrix gives', @rows_function
      'toeplitz_rows and cauchy_rows give the rows of the whole matrix', @row_functions
    }];
  end
  if (! strcmp (part, 'residual'))
    if (exist ('toeplitz_levinson') == 3)
      groups = [groups; {
        'toeplitz_levinson agrees with T\b and has a small backward error', @levinson_solves
        'toeplitz_levinson stops on a singular leading block', @levinson_breakdown
        'toeplitz_levinson rejects bad arguments', @levinson_badargs
      }];
    elseif (strcmp (part, 'levinson'))
      printf ('skipped: toeplitz_levinson.mex is not on the path\n');
      exit (77);
    else
      printf ('note    exact_residual: toeplitz_levinson.mex is not on the path; its checks are skipped\n');
    end
  end
  run_groups ('exact_residual', groups);
end

function cancellation ()
  % A = a*ones + D and x = e*ones + E, with a and e 2^27 or 2^27*(1+i) and
  % D, E small integers: each product A(i,j)*x(j) is near 2^54 and needs
  % more than 53 bits, b = a*e*n + a*sum(E) + e*sum(D,2) is an exact double,
  % and the exact residual is the small integer matrix -D*E.  Powers of two
  % scale A and x without changing any of that.
  % A complex, x complex, n, k, rows per block, scale of A, scale of x
  exact_residual = private_function ('exact_residual');
  cases = {
    false, false, 5, 1, 100, 1, 1
    false, false, 1, 2, 100, 1, 1
    true,  true,  7, 3, 100, 1, 1
    false, true,  6, 2, 100, 1, 1
    true,  false, 6, 2, 100, 1, 1
    true,  true,  9, 2, 2,   1, 1
    true,  true,  8, 1, 3,   2^-40, 2^-30
    false, false, 8, 2, 100, 2^100, 2^90
  };
  for c = cases'
    [acx, xcx, n, k, blockrows, sa, sx] = c{:};
    tag = sprintf ('A %s, x %s, n=%d, k=%d, %d rows a block, scales 2^%d 2^%d', ...
                   kind (acx), kind (xcx), n, k, blockrows, log2 (sa), log2 (sx));
    a = 2^27 * (1 + 1i * acx);
    e = 2^27 * (1 + 1i * xcx);
    D = smallints (n, n, acx);
    E = smallints (n, k, xcx);
    A = (a * ones (n) + D) * sa;
    x = (e * ones (n, k) + E) * sx;
    b = (a * e * n + a * sum (E, 1) + e * sum (D, 2)) * (sa * sx);
    want = -D * E * (sa * sx);
    [res, berr] = exact_residual (A, x, b, blockrows);
    expect (isequal (res, want), '%s: residual off by %g', tag, max (abs (res - want)(:)));
    expect (isreal (res) == (! acx && ! xcx), '%s: residual of the wrong kind', tag);
    expect (any (b - A*x != want), '%s: the plain residual is exact too; the case tests nothing', tag);
    berr0 = max (abs (want), [], 1) ./ (norm (A, inf) * max (abs (x), [], 1) + max (abs (b), [], 1));
    expect (size_equal (berr, berr0) && all (abs (berr - berr0) <= 1e-14 * berr0), ...
            '%s: backward error %s, expected %s', tag, mat2str (berr, 4), mat2str (berr0, 4));
  end
end

function s = kind (cx)
  if (cx)
    s = 'complex';
  else
    s = 'real';
  end
end

function M = smallints (m, n, cx)
  M = round (4 * rand (m, n) - 2);
  if (cx)
    M += 1i * round (4 * rand (m, n) - 2);
  end
end

function rows_function ()
  % The same rows, however they are fetched and however many at a time, so
  % the same bits; a function that returns the wrong shape is an error.
  exact_residual = private_function ('exact_residual');
  A = crandn (9, 6);
  x = crandn (6, 2);
  b = crandn (9, 2);
  [res, berr] = exact_residual (A, x, b);
  for blockrows = [1 4 9 20]
    [res1, berr1] = exact_residual (@(i) A(i, :), x, b, blockrows);
    expect (isequal (res1, res) && isequal (berr1, berr), ...
            '%d rows a block: the rows function gives another residual', blockrows);
  end
  % Refused for its shape, by name, not by some other error on the way.
  try
    exact_residual (@(i) A(i, 1:5), x, b);
    err = [];
  catch err
  end
  expect (! isempty (err), 'a rows function giving too few columns was accepted');
  expect (strcmp (err.identifier, 'exact_residual:sizeMismatch') && ...
          ! isempty (strfind (err.message, 'returned [9 5] for 9 rows of 6 columns')), ...
          'a rows function giving too few columns: %s "%s"', err.identifier, err.message);
end

function row_functions ()
  % rows of c and r, complex, rows fetched
  cases = {
    1, 1, false, 1
    6, 6, true,  [3 1 3]
    4, 7, false, 1:4
    7, 4, true,  [7 2]
  };
  for c = cases'
    [nc, nr, cx, i] = c{:};
    col = randn (nc, 1) + 1i * cx * randn (nc, 1);
    row = randn (nr, 1) + 1i * cx * randn (nr, 1);
    T = toeplitz (col, [col(1); row(2:end)]);     % r(1) is ignored, as toeplitz ignores it
    f = toeplitz_rows (col, row);
    expect (isequal (f(i), T(i, :)), 'toeplitz_rows of a %dx%d matrix: rows %s differ', ...
            nc, nr, mat2str (i));
  end
  % B wider than G: only its first columns are used.
  n = 5; x = crandn (n, 1); y = crandn (n, 1); G = crandn (n, 2); B = crandn (n, 3);
  f = cauchy_rows (x, y, G, B);
  i = [4 2 4];
  C = zeros (numel (i), n);
  for p = 1:numel (i)
    for j = 1:n
      C(p, j) = (G(i(p), 1) * conj (B(j, 1)) + G(i(p), 2) * conj (B(j, 2))) / (x(i(p)) - y(j));
    end
  end
  expect (max (abs (f(i) - C)(:)) <= 1e-14 * max (abs (C(:))), 'cauchy_rows: rows %s differ', mat2str (i));
end

function levinson_solves ()
  % kind, parameter, n, columns of b, b complex, diagonal set to (0: as drawn)
  exact_residual = private_function ('exact_residual');
  cases = {
    'parter',  [],          200, 1, false, 0
    'parter',  [],          50,  2, true,  0
    'kms',     0.5 + 0.3i,  150, 3, true,  0
    'kms',     0.5 + 0.3i,  40,  1, false, 0
    'complex', [],          120, 2, true,  40
    'real',    [],          1,   2, false, 0
    'real',    [],          2,   1, false, 4
    'real',    [],          3,   1, true,  4
  };
  for c = cases'
    [name, param, n, k, bcx, diag0] = c{:};
    if (isempty (param))
      [col, row] = toeplitz_family (name, n);
    else
      [col, row] = toeplitz_family (name, n, param);
    end
    if (diag0)
      col(1) = diag0;
    end
    row(1) = 17;                                  % ignored: T's diagonal is col(1)
    b = randn (n, k) + 1i * bcx * randn (n, k);
    T = toeplitz (col, [col(1); row(2:end)]);
    tag = sprintf ('%s, n=%d, k=%d', name, n, k);
    x = toeplitz_levinson (col, row, b);
    x0 = T \ b;
    expect (isreal (x) == (isreal (T) && ! bcx), '%s: solution of the wrong kind', tag);
    e = norm (x - x0, 1) / norm (x0, 1);
    expect (e < 1e-12, '%s: differs from T\\b by %g', tag, e);
    [~, berr] = exact_residual (toeplitz_rows (col, row), x, b);
    expect (all (berr < 1e-13), '%s: backward error %s', tag, mat2str (berr, 3));
  end
end

function levinson_breakdown ()
  for c = {'zerominor', 6, 2; 'zerodiag', 5, 1; 'zerominor', 2, 2}'
    [name, n, order] = c{:};
    [col, row] = toeplitz_family (name, n);
    try
      toeplitz_levinson (col, row, ones (n, 1));
      err = [];
    catch err
    end
    expect (! isempty (err) && strcmp (err.identifier, 'toeplitz_levinson:breakdown'), '%s, n=%d: no breakdown', name, n);
    expect (! isempty (strfind (err.message, sprintf ('%d-by-%d', order, order))), ...
            '%s, n=%d: "%s" names another block', name, n, err.message);
  end
end

function levinson_badargs ()
  v = [2; 1; 0.5];
  calls = {
    1, {v, v}
    1, {v, v, v, v}
    2, {v, v, v}
    1, {v, v(1:2), v}
    1, {v, v, ones(2, 1)}
    1, {single(v), v, v}
    1, {v, 'abc', v}
    1, {v, v, {1; 2; 3}}
    1, {[v v], v, v}
    1, {v, v, sparse(v)}
    1, {v, v, ones(3, 1, 2)}
  };
  for c = calls'
    [nout, args] = c{:};
    try
      out = cell (1, nout);
      [out{:}] = toeplitz_levinson (args{:});
      err = [];
    catch err
    end
    expect (! isempty (err) && strcmp (err.identifier, 'toeplitz_levinson:badArgument'), ...
            'toeplitz_levinson with %d outputs and arguments of classes %s and sizes %s: %s', nout, ...
            strjoin (cellfun (@class, args, 'UniformOutput', false), ','), ...
            strjoin (cellfun (@(a) mat2str (size (a)), args, 'UniformOutput', false), ','), ...
            outcome (err));
  end
end

function s = outcome (err)
  if (isempty (err))
    s = 'no error';
  else
    s = sprintf ('error %s "%s"', err.identifier, err.message);
  end
end
