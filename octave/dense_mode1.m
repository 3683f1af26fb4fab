function [M, S] = dense_mode1 (p)
  % The (n1+n2)-by-(n1+n3) matrix of a mode-1 call, with its leading block
  % set to -I, and the Schur complement of that block computed densely.
  n1 = p.n1;
  C = cauchy_like (p.x, p.y, p.G, p.B);
  M = C;
  M(1:n1, 1:n1) = -eye (n1);
  lead = 1:n1;
  rows = n1+1:rows (M);
  cols = n1+1:columns (M);
  S = M(rows, cols) - M(rows, lead) * (M(lead, lead) \ M(lead, cols));
end
