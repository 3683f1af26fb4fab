function [S, perm, swaps, A] = dense_eliminate (M, n1, n2, pivot)
  % Eliminates the leading (n1+n2)-by-(n1+n2) block of a mode-0 working
  % matrix M by explicit Gaussian elimination.  With pivot nonzero the rows
  % are interchanged by the module's rule: in left column c the unit top
  % row c competes with the middle rows, in centre column c the middle rows
  % from c on (none at the last column); a candidate replaces the current
  % one only with a strictly larger |real|+|imag| (earliest on ties);
  % bottom rows never move.  Returns the Schur complement (bottom rows by
  % right columns), the permutation of the leading rows, the number of
  % interchanges [left, centre] and the eliminated matrix.
  nl = n1 + n2;
  A = M;
  perm = 1:nl;
  swaps = [0 0];
  for c = 1:nl
    if (pivot)
      if (c <= n1)
        cand = [c, n1+1:nl];
      elseif (c < nl)
        cand = c:nl;
      else
        cand = c;
      end
      mag = abs (real (A(cand, c))) + abs (imag (A(cand, c)));
      [~, w] = max (mag);        % first of equal maxima
      f = cand(w);
      if (f != c)
        A([c f], :) = A([f c], :);
        perm([c f]) = perm([f c]);
        swaps(1 + (c > n1)) += 1;
      end
    end
    below = c+1:rows (A);
    l = A(below, c) / A(c, c);
    A(below, :) -= l * A(c, :);
    A(below, c) = 0;
  end
  S = A(nl+1:end, nl+1:end);
end
