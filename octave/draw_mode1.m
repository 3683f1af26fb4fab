function p = draw_mode1 (n1, n2, n3, r, rB)
  % Inputs of a mode-1 call whose leading n1-by-n1 block really is -I:
  % x(i) = y(i) for i <= n1 (those pairs are never compared) and the first
  % n1 rows of G and B live on disjoint generator columns, so that
  % G(i,:)*B(i',:)' = 0 = -(x(i) - y(i'))*delta(i,i').  All other node
  % pairs are well apart.  B gets rB >= r columns.
  if (nargin < 5)
    rB = r;
  end
  z = draw_nodes (n1 + n2 + n3);
  p.x = z(1:n1+n2);
  p.y = [z(1:n1); z(n1+n2+1:end)];
  p.G = crandn (n1 + n2, r);
  p.B = crandn (n1 + n3, rB);
  h = floor (r / 2);
  p.G(1:n1, h+1:r) = 0;
  p.B(1:n1, 1:h) = 0;
  p.n1 = n1; p.n2 = n2; p.n3 = n3;
end
