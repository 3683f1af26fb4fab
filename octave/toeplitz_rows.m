function f = toeplitz_rows (c, r)
  % f = toeplitz_rows (c, r): a handle such that f(i), for a vector i of row
  % indices, returns the rows i of toeplitz (c, r) (first column c, first
  % row r, r(1) ignored as toeplitz ignores it), without forming the whole
  % matrix: the argument that exact_residual takes in place of A.
  %
  % T(i,j) = t(i - j + n) for the n + numel (c) - 1 diagonals
  % t = [r(end:-1:2); c].
  t = [reshape(r(end:-1:2), [], 1); c(:)];
  n = numel (r);
  f = @(i) reshape (t(i(:) - (1:n) + n), numel (i), n);
end
