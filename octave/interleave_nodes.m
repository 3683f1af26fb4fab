function p = interleave_nodes (p)
  % The problem p (from draw_mode0 or draw_mode1; mode 1 when p has n3)
  % with new nodes: equally spaced points on the unit circle, the groups of
  % nodes taking turns around it, so that every block of the matrix has
  % interleaved row and column nodes and is well conditioned.  The nodes
  % that the problem shares between x and y stay shared (mode 0: top and
  % left, bottom and centre; mode 1: the leading block), so the generators
  % still agree with the carried blocks.
  if (isfield (p, 'n3'))
    sizes = [p.n1, p.n2, p.n3];        % shared, rows after n1, columns after n1
  else
    sizes = [p.n1, p.n2, p.n2, p.n1];  % top = left, middle, bottom = centre, right
  end
  % Group g's k-th node at the fraction (k + g/(groups+1)) / size of the way
  % round: the groups spread evenly, whatever their sizes.
  pos = [];
  grp = [];
  for g = 1:numel (sizes)
    pos = [pos, ((0:sizes(g)-1) + g / (numel (sizes) + 1)) / sizes(g)];
    grp = [grp, repmat(g, 1, sizes(g))];
  end
  [~, order] = sort (pos);
  z = zeros (numel (pos), 1);
  z(order) = exp (2i * pi * (0:numel (pos)-1)' / numel (pos));
  group = @(g) z(grp == g);
  if (isfield (p, 'n3'))
    p.x = [group(1); group(2)];
    p.y = [group(1); group(3)];
  else
    p.x = [group(1); group(2); group(3)];
    p.y = [group(1); group(3); group(4)];
  end
end
