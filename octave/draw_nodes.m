function z = draw_nodes (n)
  % n distinct nodes, well apart, in random order: equally spaced points on
  % the unit circle, each moved by a tenth of the spacing at most.
  t = (0:n-1)' + 0.1 * (rand (n, 1) - 0.5);
  z = exp (2i * pi * t(randperm (n)) / n);
end
