function C = cauchy_like (x, y, G, B)
  % C(i,j) = G(i,:)*B(j,1:r)' / (x(i) - y(j)), r = columns of G: the matrix
  % that nodes and generators describe, wherever the nodes differ.
  r = columns (G);
  C = (G * B(:, 1:r)') ./ (x(:) - y(:).');
end
