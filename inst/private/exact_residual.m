function [res, berr] = exact_residual (A, x, b, blockrows)
  % [res, berr] = exact_residual (A, x, b [, blockrows])
  % ef = exact_residual ()
  %
  % The residual res = b - A*x computed in double-double arithmetic and
  % rounded to double at the end, and the normwise backward error of each
  % column of x,
  %
  %   berr(j) = max|res(:,j)| / (norm (A, inf) * max|x(:,j)| + max|b(:,j)|),
  %
  % with norm (A, inf) in ordinary double.  A is m-by-n, x n-by-k, b m-by-k,
  % real or complex.  Every product of A(i,j) with a component of x(j) is
  % formed exactly (Dekker's TwoProd, Veltkamp's splitting), and each row's sum,
  % b(i) included, in double-double (pairwise with TwoSum, about 32
  % significant digits): the result is b - A*x correctly rounded but for an error of
  % order 1e-30 times |A|*|x|, where the plain double residual may have no
  % correct digit at all.  The products are exact while the entries of A and x stay
  % below about 1e299 in magnitude (the splitting would overflow) and no
  % nonzero product falls below about 1e-290 (its rounding error would no
  % longer be a double).
  %
  % A may also be a function handle: A(i), for a vector i of row indices,
  % must return the dense rows i of the matrix (numel (i)-by-n), so that a
  % Toeplitz or Cauchy-like matrix never has to exist whole (see
  % toeplitz_rows, cauchy_rows).  The number of rows m is that of b.  The
  % rows are taken blockrows at a time (default: about 2^19 entries a
  % block), which bounds the memory at a few blocks' worth.
  %
  % With no inputs, the error-free transformations and the double-double
  % sum it is built on, for other double-double code (the references of
  % the Octave suites), as a struct of function handles, each elementwise:
  %   [h, l] = ef.split (a)       a = h + l exactly (Veltkamp), h and l of
  %                               26 significant bits at most
  %   [p, e] = ef.twoprod (a, b)  p + e = a.*b exactly (Dekker)
  %   [p, e] = ef.twoprodsplit (a, ah, al, b, bh, bl)  the same, a and b
  %                               given with their splits
  %   [s, e] = ef.twosum (a, b)   s + e = a + b exactly (Knuth)
  %   [s, e] = ef.quicktwosum (a, b)  the same where |a| >= |b| or a = 0
  %   [s, e] = ef.ddadd (ah, al, bh, bl)  (ah + al) + (bh + bl) in
  %                               double-double, renormalised
  %
  % A private function of the solvers' folder, installed with them but
  % seen by no user: their self-tests and the project's Octave suites
  % (through octave/private_function.m) judge every solve by it.  Only the
  % folder's own functions see it by name; code elsewhere takes a handle
  % to it made from within the folder.  It calls no other function of the
  % folder, so that such a handle works from anywhere.
  if (nargin == 0)
    res = struct ('split', @split, 'twoprod', @twoprod, 'twoprodsplit', @twoprodsplit, 'twosum', @twosum, ...
                  'quicktwosum', @quicktwosum, 'ddadd', @ddadd);
    return;
  end
  [m, k] = size (b);
  n = rows (x);
  if (columns (x) != k)
    error ('exact_residual:sizeMismatch', 'exact_residual: x and b must have the same number of columns');
  end
  if (is_function_handle (A))
    Arows = A;
  else
    if (! isequal (size (A), [m, n]))
      error ('exact_residual:sizeMismatch', 'exact_residual: A must be %d-by-%d to match x and b', m, n);
    end
    Arows = @(i) full (A(i, :));
  end
  if (nargin < 4)
    blockrows = max (1, floor (2^19 / max (n, 1)));
  end

  % The parts of x, split once for every block.
  xr = real (x).'; xi = imag (x).';
  [xrh, xrl] = split (xr);
  [xih, xil] = split (xi);
  xcomplex = ! isreal (x);

  res = zeros (m, k);
  normA = 0;
  for first = 1:blockrows:m
    i = first:min (first + blockrows - 1, m);
    Ai = Arows (i);
    if (! isequal (size (Ai), [numel(i), n]))
      error ('exact_residual:sizeMismatch', 'exact_residual: the rows function returned %s for %d rows of %d columns', ...
             mat2str (size (Ai)), numel (i), n);
    end
    normA = max ([normA; sum(abs (Ai), 2)]);
    acomplex = ! isreal (Ai);
    ar = real (Ai); ai = imag (Ai);
    [arh, arl] = split (ar);
    [aih, ail] = split (ai);
    for j = 1:k
      % Real component: sum of ar*xr - ai*xi; imaginary: ar*xi + ai*xr.
      % Products with a component known to be zero are left out.
      [ph, pl] = twoprodsplit (ar, arh, arl, xr(j, :), xrh(j, :), xrl(j, :));
      if (acomplex && xcomplex)
        [qh, ql] = twoprodsplit (ai, aih, ail, xi(j, :), xih(j, :), xil(j, :));
        ph = [ph, -qh]; pl = [pl, -ql];
      end
      [sh, sl] = rowsum (ph, pl);
      [sh, sl] = ddadd (real (b(i, j)), 0, -sh, -sl);
      re = sh + sl;
      if (acomplex || xcomplex || ! isreal (b))
        ph = zeros (numel (i), 0); pl = ph;
        if (xcomplex)
          [ph, pl] = twoprodsplit (ar, arh, arl, xi(j, :), xih(j, :), xil(j, :));
        end
        if (acomplex)
          [qh, ql] = twoprodsplit (ai, aih, ail, xr(j, :), xrh(j, :), xrl(j, :));
          ph = [ph, qh]; pl = [pl, ql];
        end
        [sh, sl] = rowsum (ph, pl);
        [sh, sl] = ddadd (imag (b(i, j)), 0, -sh, -sl);
        res(i, j) = complex (re, sh + sl);
      else
        res(i, j) = re;
      end
    end
  end
  if (isreal (res) || all (imag (res(:)) == 0))
    res = real (res);
  end

  % Normwise backward error; a zero residual counts as none, whatever the
  % denominator.
  maxres = max ([zeros(1, k); abs(res)], [], 1);
  scale = normA * max ([zeros(1, k); abs(x)], [], 1) + max ([zeros(1, k); abs(b)], [], 1);
  berr = maxres ./ scale;
  berr(maxres == 0) = 0;
end

% --- error-free transformations and double-double sums --------------------

function [h, l] = split (a)
  % a = h + l exactly, h and l of 26 significant bits at most, so that the
  % products of such halves are exact doubles.
  c = 134217729 * a; h = c - (c - a); l = a - h;
end

function [p, e] = twoprod (a, b)
  % The exact products a.*b as p + e.
  [ah, al] = split (a); [bh, bl] = split (b);
  [p, e] = twoprodsplit (a, ah, al, b, bh, bl);
end

function [p, e] = twoprodsplit (a, ah, al, b, bh, bl)
  % The same, a and b given with their splits.
  p = a .* b;
  e = ((ah .* bh - p) + ah .* bl + al .* bh) + al .* bl;
end

function [s, e] = twosum (a, b)
  s = a + b; v = s - a; e = (a - (s - v)) + (b - v);
end

function [s, e] = quicktwosum (a, b)
  s = a + b; e = b - (s - a);
end

function [s, e] = ddadd (ah, al, bh, bl)
  [s, e] = twosum (ah, bh); [t, f] = twosum (al, bl);
  e = e + t; [s, e] = quicktwosum (s, e);
  e = e + f; [s, e] = quicktwosum (s, e);
end

function [h, l] = rowsum (h, l)
  % The sums of the rows of h + l as double-double values, by halving the
  % columns: the high parts pairwise by TwoSum, whose errors join the low
  % parts, which are summed pairwise in plain double.  The low parts are of
  % order eps times the terms, so their rounding errors are of order eps^2
  % times the sum of |terms|, times the number of halvings, as with full
  % double-double additions, at less than half their cost.
  if (columns (h) == 0)
    h = zeros (rows (h), 1); l = h;
    return;
  end
  while (columns (h) > 1)
    if (mod (columns (h), 2))
      h(:, end+1) = 0; l(:, end+1) = 0;
    end
    half = columns (h) / 2;
    [h, e] = twosum (h(:, 1:half), h(:, half+1:end));
    l = (l(:, 1:half) + l(:, half+1:end)) + e;
  end
  [h, l] = twosum (h, l);
end
