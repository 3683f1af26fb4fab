function p = draw_mode0 (n1, n2, r, rB)
  % Inputs of a mode-0 call whose generators agree with the carried blocks
  % of the working matrix (identity, zeros, zero middle diagonal, unit
  % bottom entries).  The r >= 3 generator columns fall in three groups
  % T, L1, L2: top rows of G on T, bottom rows of G on L2; left rows of B
  % on L1, centre rows on T and L1, right rows on L1 and L2; middle rows of
  % G general except that middle row k is orthogonal to centre row k of B.
  % Top node j equals left node j and bottom node j equals centre node j
  % (never compared); all other node pairs are well apart.
  if (nargin < 4)
    rB = r;
  end
  assert (r >= 3);
  g = sort (randperm (r - 1, 2));          % split 1..r in three runs
  T = 1:g(1); L1 = g(1)+1:g(2); L2 = g(2)+1:r;
  top = 1:n1; mid = n1+(1:n2); bot = n1+n2+(1:n2);
  left = 1:n1; cen = n1+(1:n2); right = n1+n2+(1:n1);

  z = draw_nodes (2*n1 + 2*n2);
  shared_top = z(1:n1); shared_bot = z(n1+(1:n2));
  p.x = [shared_top; z(n1+n2+(1:n2)); shared_bot];
  p.y = [shared_top; shared_bot; z(n1+2*n2+(1:n1))];

  G = zeros (n1 + 2*n2, r);
  G(top, T) = crandn (n1, numel (T));
  G(mid, :) = crandn (n2, r);
  G(bot, L2) = crandn (n2, numel (L2));
  B = zeros (2*n1 + n2, rB);
  B(left, L1) = crandn (n1, numel (L1));
  B(cen, [T L1]) = crandn (n2, numel ([T L1]));
  B(right, [L1 L2]) = crandn (n1, numel ([L1 L2]));
  B(:, r+1:rB) = crandn (2*n1 + n2, rB - r);   % never part of an entry
  for k = 1:n2                                 % middle row k _|_ centre row k
    b = B(cen(k), 1:r);
    G(mid(k), :) -= (G(mid(k), :) * b') / (b * b') * b;
  end
  p.G = complex (G);
  p.B = complex (B);
  p.n1 = n1; p.n2 = n2;
end
