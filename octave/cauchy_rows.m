function f = cauchy_rows (x, y, G, B)
  % f = cauchy_rows (x, y, G, B): a handle such that f(i), for a vector i of
  % row indices, returns the rows i of the Cauchy-like matrix
  %
  %   C(i,j) = (G(i,:) * B(j,1:r)') / (x(i) - y(j)),   r = columns (G),
  %
  % formed in ordinary double: the argument that exact_residual takes in
  % place of C, so that C never has to exist whole.
  f = @(i) cauchy_like (x(i), y, G(i, :), B);
end
