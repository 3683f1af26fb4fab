function M = dense_mode0 (p)
  % The (n1+2*n2)-by-(2*n1+n2) working matrix of a mode-0 call: generator
  % entries everywhere except the carried blocks, which are set explicitly.
  n1 = p.n1; n2 = p.n2;
  top = 1:n1; mid = n1+(1:n2); bot = n1+n2+(1:n2);
  left = 1:n1; cen = n1+(1:n2); right = n1+n2+(1:n1);
  d = p.x(:) - p.y(:).';
  d(d == 0) = 1;                 % coinciding nodes: only carried entries
  r = columns (p.G);
  M = (p.G * p.B(:, 1:r)') ./ d;
  M(top, left) = eye (n1);
  M(top, right) = 0;
  M(sub2ind (size (M), mid, cen)) = 0;
  M(bot, left) = 0;
  M(bot, cen) = triu (M(bot, cen), 1) + eye (n2);
end
